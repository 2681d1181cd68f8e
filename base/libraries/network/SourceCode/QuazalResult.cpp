/*
 * Turns a numeric back-end result into a fixed text label and keeps that label as the caller's
 * last error. A constant table pairs facility and code with label text; the lookup splits the
 * result into those two numbers and scans the table, and the setter stores what the lookup finds,
 * then logs whatever the last error now holds. Nothing here changes between calls: the only state
 * is the pointer the caller passes in.
 */
#include "QuazalResult.h"

#include "services/Log.h"

namespace yarvo::network {

namespace {

// One table row, keyed by facility and code together. The code alone is not enough, since code 1
// occurs under facilities 1, 3 and 5 with a different label each time. No pair appears twice, so
// the order of the rows does not affect the outcome.
struct st_ResultLabel {
  std::uint16_t facility;
  std::uint16_t code;
  // Points to a string literal, which lives as long as the program, so callers can keep the
  // pointer without copying or freeing it. The number inside the label does not follow the code
  // (1/1 carries 32, 1/2 carries 27), so it has to be listed, not computed.
  char const* label;
};

// Every result the lobby tells by name; the default texts are shown as they stand.
constexpr st_ResultLabel kLabels[] = {
    // Facility 1.
    {1, 1, "@L_NETWORK_ERROR_QUAZAL32@TThe reason for the error is unknown."},
    {1, 2, "@L_NETWORK_ERROR_QUAZAL27@TThe operation is currently not implemented."},
    {1, 3, "@L_NETWORK_ERROR_QUAZAL26@TThe operation specifies or accesses an invalid pointer."},
    {1, 4, "@L_NETWORK_ERROR_QUAZAL28@TThe operation was aborted."},
    {1, 5, "@L_NETWORK_ERROR_QUAZAL20@TThe operation raised an exception."},
    {1, 6,
     "@L_NETWORK_ERROR_QUAZAL17@TAn attempt was made to access data in an incorrect manner. This "
     "may be due to inadequate permission or the data, file, etc. not existing."},
    {1, 7, "@L_NETWORK_ERROR_QUAZAL23@TThe operation specifies or accesses an invalid DOHandle."},
    {1, 8, "@L_NETWORK_ERROR_QUAZAL25@TThe operation specifies or accesses an invalid index."},
    {1, 9,
     "@L_NETWORK_ERROR_QUAZAL29@TThe system could not allocate or access enough memory or disk "
     "space to perform the specified operation."},
    {1, 10,
     "@L_NETWORK_ERROR_QUAZAL22@TInvalid argument were passed with the operation. The argument(s) "
     "may be out of range or invalid."},
    {1, 11,
     "@L_NETWORK_ERROR_QUAZAL31@TThe operation did not complete within the specified timeout for "
     "that operation."},
    {1, 12, "@L_NETWORK_ERROR_QUAZAL21@TInitialization of the component failed."},
    {1, 13, "@L_NETWORK_ERROR_QUAZAL19@TThe call failed to initialize."},
    {1, 14, "@L_NETWORK_ERROR_QUAZAL30@TAn error occurred during registration."},
    {1, 15, "@L_NETWORK_ERROR_QUAZAL18@TThe buffer is too large to be sent."},
    // Facility 3.
    {3, 1,
     "@L_NETWORK_ERROR_QUAZAL36@TConnection was unable to be established, either with the "
     "Rendez-Vous back end or a Peer."},
    {3, 2,
     "@L_NETWORK_ERROR_QUAZAL42@TThe Principal could not be authenticated by the Authentication "
     "Service."},
    {3, 100,
     "@L_NETWORK_ERROR_QUAZAL40@TThe Principal tried to log in with an invalid user name, i.e. the "
     "user name does not exist in the database."},
    {3, 101,
     "@L_NETWORK_ERROR_QUAZAL38@TThe Principal either tried to log in with an invalid password for "
     "the provided user name or tried to join a Gathering with an invalid password."},
    {3, 102,
     "@L_NETWORK_ERROR_QUAZAL43@TThe provided user name already exists in the database. All "
     "usernames must be unique."},
    {3, 103,
     "@L_NETWORK_ERROR_QUAZAL33@TThe Principal's account still exists in the database but the "
     "account has been disabled."},
    {3, 104,
     "@L_NETWORK_ERROR_QUAZAL34@TThe Principal's account still exists in the database but the "
     "account has expired."},
    {3, 105,
     "@L_NETWORK_ERROR_QUAZAL35@TThe Principal does not have the Capabilities to perform "
     "concurrent log ins, i.e. at any given time only one log-in may be maintained."},
    {3, 106, "@L_NETWORK_ERROR_QUAZAL37@TData encryption failed."},
    {3, 107,
     "@L_NETWORK_ERROR_QUAZAL39@TThe operation specifies or accesses an invalid PrincipalID."},
    {3, 108, "@L_NETWORK_ERROR_QUAZAL41@TMaximum connnection number is reached"},
    // Facility 5.
    {5, 1, "@L_NETWORK_ERROR_QUAZAL54@TThe reason for the error is unknown."},
    {5, 2, "@L_NETWORK_ERROR_QUAZAL44@TNetwork connection was unable to be established."},
    {5, 3,
     "@L_NETWORK_ERROR_QUAZAL49@TThe URL contained in the StationURL is invalid. The syntax may be "
     "incorrect."},
    {5, 4,
     "@L_NETWORK_ERROR_QUAZAL48@TThe key used to authenticate a given station is invalid. The "
     "secure transport layer uses secret-key based cryptography to ensure the integrity and "
     "confidentiality of data sent across the network."},
    {5, 5, "@L_NETWORK_ERROR_QUAZAL50@TThe specified transport type is invalid."},
    {5, 6, "@L_NETWORK_ERROR_QUAZAL46@TThe Station is already connected via another EndPoint."},
    {5, 7,
     "@L_NETWORK_ERROR_QUAZAL51@TThe data coudl not be sent across the network. This could be due "
     "to an invalid message, packet, or buffer."},
    {5, 8,
     "@L_NETWORK_ERROR_QUAZAL53@TThe operation did not complete within the specified timeout for "
     "that operation."},
    {5, 9, "@L_NETWORK_ERROR_QUAZAL45@TThe network connection was reset."},
    {5, 10,
     "@L_NETWORK_ERROR_QUAZAL47@TThe destination Station did not authenticate itself properly."},
    {5, 11,
     "@L_NETWORK_ERROR_QUAZAL52@T3rd-party server or device answered with an error code according "
     "to protocol used e.g. HTTP error code"},
};

}  // namespace

char const* QuazalResultLabel(std::uint32_t result) {
  // The mask drops bit 31, so a result matches the same row whether or not that bit is set:
  // 0x80030065 gives 0x8003 after the shift, then facility 3.
  std::uint32_t const facility = (result >> 16) & 0x7fff;
  // For 0x80030065 this leaves 0x65, or 101, which selects the row for an invalid password.
  std::uint32_t const code = result & 0xffff;
  for (auto const& entry : kLabels)
    if (entry.facility == facility && entry.code == code) return entry.label;
  // A result of 0 also ends here, as no row has facility 0.
  return nullptr;
}

// Takes the pointer by reference so that the caller's own variable is replaced. It must hold null
// or a valid string beforehand, because it is read even when the result has no label.
void SetErrorFromResult(char const*& lastError, std::uint32_t result) {
  if (char const* label = QuazalResultLabel(result)) lastError = label;
  // Tests the stored error, not this result's label, so a result without a label logs an earlier
  // error again. The null test must come before the dereference.
  if (lastError && *lastError)
    services::cl_LogSystem::GetInstance()->LogError("@network quazal error: %s", lastError);
}

}  // namespace yarvo::network
