// The online lobby's failure labels: a back-end result (facility in bits 16 to 30, code in bits
// 0 to 15) becomes the text label with its default text that the lobby keeps as its last error.
#pragma once

#include <cstdint>

namespace yarvo::network {

// The label of a result of facility 1, 3 or 5 that has one; null for every other result.
char const* QuazalResultLabel(std::uint32_t result);

// The result's label, when it has one, becomes `lastError` (otherwise the last error stays);
// a last error that is not empty is then logged as "@network quazal error: <label>".
void SetErrorFromResult(char const*& lastError, std::uint32_t result);

}  // namespace yarvo::network
