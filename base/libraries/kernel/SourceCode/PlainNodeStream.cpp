/*
 * Hands a stream a fixed list of class records: node, holders, property map and identifier with
 * the flag false, and cl_Property alone with the flag true.
 */
#include "kernel/PlainNodeStream.h"

#include "kernel/CoreNode.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"

namespace yarvo::kernel {

void LimitToPlainNodes(cl_SerializeStream& stream) {
  stream.LimitClasses({{&cl_CoreNode::m_cs, false},
                       {&cl_PropertyHolder::m_cs, false},
                       {&cl_PropTempHolder::m_cs, false},
                       {&cl_PropertyMap::m_cs, false},
                       {&cl_PropertyID::m_cs, false},
                       {&cl_Property::m_cs, true}});
}

}  // namespace yarvo::kernel
