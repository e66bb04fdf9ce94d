/*
 * Defines exception types that carry a description plus an optional function and line, joined into
 * one what text. Also implements a checked-result holder that throws ResultError whenever it is
 * given a result outside its accepted set, which these constructors set to success only.
 */
#include "AAX_Exception.h"

#include "AAX_Errors.h"
#include "AAX_Trace.h"

#include <utility>

AAX::Exception::Any::Any (const std::string& inDescription, const std::string& inFunction, const std::string& inLine)
    : description (inDescription), function (inFunction), line (inLine), what (inDescription)
{
    if (! function.empty())
        what += " func:" + function;
    if (! line.empty())
        what += " line:" + line;
}

AAX::Exception::ResultError::ResultError (AAX_Result inWhatResult)
    : Any (AAX_ResultString (inWhatResult), std::string(), std::string()), mWhatResult (inWhatResult)
{
}

AAX_CheckedResult::AAX_CheckedResult() : mCurResult (AAX_SUCCESS), mAcceptedResults { AAX_SUCCESS } {}

AAX_CheckedResult::AAX_CheckedResult (AAX_Result inResult) : mCurResult (inResult), mAcceptedResults { AAX_SUCCESS }
{
    Check();
}

AAX_CheckedResult& AAX_CheckedResult::operator= (AAX_Result inResult)
{
    mCurResult = inResult;
    Check();
    return *this;
}

void AAX_CheckedResult::Check()
{
    if (mAcceptedResults.count (mCurResult) != 0)
        return;

    AAX::Exception::ResultError error (mCurResult);
    // The holder is reset to success before throwing, so after a catch it no longer holds the
    // rejected code.
    mCurResult = AAX_SUCCESS;
    AAX_Trace (AAX_eTracePriority_CheckedResult, "AAX_CheckedResult - throwing %s", error.What().c_str());
    throw error;
}
