#pragma once

#include <string>
#include <vector>

namespace vorn2::cli
{
/** What a user needs to know to set one parameter with `--set ID=VALUE`. The ID, the values it takes
    and its default are read from the processor's own parameter layout, so they cannot drift from it;
    the unit and the sentence on what it does are this tool's words for it. */
struct ParameterFacts
{
    std::string id;
    std::string values;        // "on or off", "-12 to 12 in steps of 0.1", "1/32 1/16 ... (or index 0 to 8)"
    std::string defaultValue;  // in the parameter's own units, or its choice text
    std::string unit;          // "dB", "Hz", "note division", or empty
    std::string what;
};

/** The processor's parameters in host order. */
std::vector<ParameterFacts> parameterFacts();

/** The parameter list that `vorn2 render --help` prints after the options. */
std::string parameterHelp();

/** The same facts as a Markdown table, one row per parameter, as the README holds it. */
std::string parameterTable();
} // namespace vorn2::cli
