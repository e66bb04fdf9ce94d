/*
 * Turns AAX result codes into readable text. Success is named directly. The codes from -20001 down
 * to -20046 take their names from a table indexed by their distance below -20001. Codes in the
 * plug-in range get a generic label, and anything else gets an unknown label. AAX_ResultString
 * appends the decimal code in parentheses.
 */
#include "AAX_Errors.h"

#include <cinttypes>
#include <cstdio>

namespace
{
    // Names of the contiguous block from -20001 down to -20046, in order.
    const char* const kNamedErrors[] = {
        "AAX_ERROR_INVALID_PARAMETER_ID",
        "AAX_ERROR_INVALID_STRING_CONVERSION",
        "AAX_ERROR_INVALID_METER_INDEX",
        "AAX_ERROR_NULL_OBJECT",
        "AAX_ERROR_OLDER_VERSION",
        "AAX_ERROR_INVALID_CHUNK_INDEX",
        "AAX_ERROR_INVALID_CHUNK_ID",
        "AAX_ERROR_INCORRECT_CHUNK_SIZE",
        "AAX_ERROR_UNIMPLEMENTED",
        "AAX_ERROR_INVALID_PARAMETER_INDEX",
        "AAX_ERROR_NOT_INITIALIZED",
        "AAX_ERROR_ACF_ERROR",
        "AAX_ERROR_INVALID_METER_TYPE",
        "AAX_ERROR_CONTEXT_ALREADY_HAS_METERS",
        "AAX_ERROR_NULL_COMPONENT",
        "AAX_ERROR_PORT_ID_OUT_OF_RANGE",
        "AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS",
        "AAX_ERROR_DIRECT_ACCESS_OUT_OF_BOUNDS",
        "AAX_ERROR_FIFO_FULL",
        "AAX_ERROR_INITIALIZING_PACKET_STREAM_THREAD",
        "AAX_ERROR_POST_PACKET_FAILED",
        "AAX_RESULT_PACKET_STREAM_NOT_EMPTY",
        "AAX_RESULT_ADD_FIELD_UNSUPPORTED_FIELD_TYPE",
        "AAX_ERROR_MIXER_THREAD_FALLING_BEHIND",
        "AAX_ERROR_INVALID_FIELD_INDEX",
        "AAX_ERROR_MALFORMED_CHUNK",
        "AAX_ERROR_TOD_BEHIND",
        "AAX_RESULT_NEW_PACKET_POSTED",
        "AAX_ERROR_PLUGIN_NOT_AUTHORIZED",
        "AAX_ERROR_PLUGIN_NULL_PARAMETER",
        "AAX_ERROR_NOTIFICATION_FAILED",
        "AAX_ERROR_INVALID_VIEW_SIZE",
        "AAX_ERROR_SIGNED_INT_OVERFLOW",
        "AAX_ERROR_NO_COMPONENTS",
        "AAX_ERROR_DUPLICATE_EFFECT_ID",
        "AAX_ERROR_DUPLICATE_TYPE_ID",
        "AAX_ERROR_EMPTY_EFFECT_NAME",
        "AAX_ERROR_UNKNOWN_PLUGIN",
        "AAX_ERROR_PROPERTY_UNDEFINED",
        "AAX_ERROR_INVALID_PATH",
        "AAX_ERROR_UNKNOWN_ID",
        "AAX_ERROR_UNKNOWN_EXCEPTION",
        "AAX_ERROR_INVALID_ARGUMENT",
        "AAX_ERROR_NULL_ARGUMENT",
        "AAX_ERROR_INVALID_INTERNAL_DATA",
        "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW",
    };

    // The count comes from the table, and the assertion ties it to 46, so adding or dropping a
    // name without changing the range fails to compile.
    constexpr int64_t kNumNamed = (int64_t) (sizeof (kNamedErrors) / sizeof (kNamedErrors[0]));
    static_assert (kNumNamed == 46, "one name per code from -20001 to -20046");
}

std::string AAX_ResultName (AAX_Result inResult)
{
    if (inResult == AAX_SUCCESS)
        return "AAX_SUCCESS";

    // Widen before subtracting so that no code can overflow the range arithmetic.
    const int64_t offset = -20001 - (int64_t) inResult;
    if (offset >= 0 && offset < kNumNamed)
        return kNamedErrors[offset];

    // Both ends of the plug-in range are inclusive.
    if ((int64_t) inResult >= AAX_ERROR_PLUGIN_BEGIN && (int64_t) inResult <= AAX_ERROR_PLUGIN_END)
        return "plug-in defined error";

    return "<unknown error code>";
}

std::string AAX_ResultString (AAX_Result inResult)
{
    // Sixteen bytes hold any int32 in decimal: "-2147483648" needs 11 characters plus the
    // terminator. For example, -20004 gives "AAX_ERROR_NULL_OBJECT (-20004)".
    char number[16];
    std::snprintf (number, sizeof (number), "%" PRId32, inResult);
    return AAX_ResultName (inResult) + " (" + number + ")";
}
