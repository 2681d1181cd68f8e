#include "orvelgameobjects/OrvelTextParser.h"

#include "orvelgameobjects/OrvelTextObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelTextParser, playcore::i_TextSystemParser, 0)

cl_SmartPointer<playcore::i_TextObject> cl_OrvelTextParser::ParseText(kernel::cl_UnicodeString& text, bool, bool,
                                                                      bool, std::vector<services::cl_Variant>&) {
  cl_SmartPointer<cl_OrvelTextObject> object = new cl_OrvelTextObject();
  object->SetLocalizedText(text);
  return object;
}

// The speakers' voices and the table of spoken labels are not built yet: no text has a sample.
bool cl_OrvelTextParser::ParseSoundLabel(playcore::i_TextObject*, cl_OrvelObject*) { return false; }

}  // namespace yarvo::orvelgameobjects
