/*
 * Registers i_DataStream with the class system as an interface under cl_RootRef.
 */
#include "kernel/DataStream.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_INTERFACE(i_DataStream, cl_RootRef, 0)

}  // namespace yarvo::kernel
