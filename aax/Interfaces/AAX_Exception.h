// The library's exceptions, AAX_CheckedResult, which turns an unaccepted result into one, and
// AAX::Guarded, which turns whatever a host-facing operation throws back into a result.
#pragma once

#include "AAX.h"
#include "AAX_Errors.h"

#include <set>
#include <string>

namespace AAX
{
namespace Exception
{
    /** The library's base exception (not derived from std::exception). */
    class Any
    {
    public:
        /** The message is the description, then " func:" and the function when given, then " line:" and
            the line when given. */
        Any (const std::string& inDescription, const std::string& inFunction, const std::string& inLine);
        virtual ~Any() = default;

        Any (const Any&) = default;
        Any (Any&&) noexcept = default;
        Any& operator= (const Any&) = default;
        Any& operator= (Any&&) noexcept = default;

        /** The full message. */
        const std::string& What() const noexcept { return what; }

    protected:
        std::string description;
        std::string function;
        std::string line;
        std::string what;
    };

    /** A failed AAX_Result; its message is the result string of the code. */
    class ResultError : public Any
    {
    public:
        explicit ResultError (AAX_Result inWhatResult);

        ResultError (const ResultError&) = default;
        ResultError (ResultError&&) noexcept = default;
        ResultError& operator= (const ResultError&) = default;
        ResultError& operator= (ResultError&&) noexcept = default;

        AAX_Result Code() const noexcept { return mWhatResult; }

    private:
        AAX_Result mWhatResult;
    };
} // namespace Exception

    /** Runs a host-facing operation's body and answers its result; nothing the body throws reaches
        the host, which hears onException instead. */
    template <typename Body>
    AAX_Result Guarded (Body&& body, AAX_Result onException = AAX_ERROR_UNKNOWN_EXCEPTION) noexcept
    {
        try
        {
            return body();
        }
        catch (...)
        {
            return onException;
        }
    }
} // namespace AAX

/** A result that must stay among the accepted results (AAX_SUCCESS only). Constructing or assigning an
    unaccepted result traces "AAX_CheckedResult - throwing %s" at priority 0x04000000, sets the current
    result back to AAX_SUCCESS and throws AAX::Exception::ResultError. */
class AAX_CheckedResult
{
public:
    AAX_CheckedResult();
    AAX_CheckedResult (AAX_Result inResult);
    AAX_CheckedResult& operator= (AAX_Result inResult);

    AAX_Result Result() const noexcept { return mCurResult; }

private:
    void Check();

    AAX_Result mCurResult;
    std::set<AAX_Result> mAcceptedResults;
};
