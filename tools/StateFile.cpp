#include "StateFile.h"

#include "OutsideXml.h"
#include "ParameterHelp.h"

namespace vorn2::cli
{
int64_t largestStateFileBytes()
{
    // The state file: "V2ST" and the number of chunks, then per chunk its type and size.
    constexpr int64_t fileHeader = 8, chunkHeader = 8;

    // The processor chunk: magic, length of the text, the text, a closing zero. The plug-in saves only a
    // state whose text its own reader takes again, so the text is never longer than that reader's limit.
    constexpr int64_t processorChunk = 8 + (int64_t) OutsideXml::maxTextBytes + 1;

    // The parameter chunk: a 4-byte marker, then per parameter a 2-byte type tag, the identifier (at most
    // 31 characters) and its zero, padded to 4 bytes, then the value (at most 8 bytes, a double).
    constexpr int64_t longestIdentifier = 31, largestValue = 8;
    constexpr int64_t entry = ((2 + longestIdentifier + 1 + 3) / 4) * 4 + largestValue;
    const int64_t parameters = ParameterLayoutHolder().getParameters().size();
    const int64_t parameterChunk = 4 + parameters * entry;

    return fileHeader + 2 * chunkHeader + processorChunk + parameterChunk;
}
} // namespace vorn2::cli
