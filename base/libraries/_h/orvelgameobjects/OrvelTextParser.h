// The game's text parser, installed into the text system: it turns a resolved text into a
// cl_OrvelTextObject and finds the speech sample of a spoken text. So far it takes the text as it
// stands and knows no samples; the command language and the voices complete it.
#pragma once

#include "playcore/TextSystem.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;

class cl_OrvelTextParser : public playcore::i_TextSystemParser {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OrvelTextParser"; }
  char const* NameOfBaseClass() const override { return "i_TextSystemParser"; }

  // A text object holding the text unchanged.
  cl_SmartPointer<playcore::i_TextObject> ParseText(kernel::cl_UnicodeString& text, bool substitute, bool format,
                                                    bool direct, std::vector<services::cl_Variant>& params) override;

  // Stores the speech sample of the text's sound label for the speaker (none for null) in the
  // text object; false for no text object or when there is no sample.
  static bool ParseSoundLabel(playcore::i_TextObject* textObject, cl_OrvelObject* speaker);
};

}  // namespace yarvo::orvelgameobjects
