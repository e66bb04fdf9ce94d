// Result names, exceptions, AAX_CheckedResult, tracing and assertion reports.
#include <AAX_Assert.h>
#include <AAX_Errors.h>
#include <AAX_Exception.h>
#include <AAX_Init.h>
#include <AAX_Trace.h>
#include <FakeHost.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using vorn2::testhost::HostConfig;
using vorn2::testhost::HostSession;

namespace
{
    struct NameCase { AAX_Result code; const char* name; };

    class ResultNames : public ::testing::TestWithParam<NameCase> {};

    TEST_P (ResultNames, NameTheCodeExactly)
    {
        EXPECT_EQ (GetParam().name, AAX_ResultName (GetParam().code)) << "code " << GetParam().code;
    }

    INSTANTIATE_TEST_SUITE_P (Boundaries, ResultNames, ::testing::Values (
        NameCase { 0, "AAX_SUCCESS" },
        NameCase { -20001, "AAX_ERROR_INVALID_PARAMETER_ID" },
        NameCase { -20004, "AAX_ERROR_NULL_OBJECT" },
        NameCase { -20009, "AAX_ERROR_UNIMPLEMENTED" },
        NameCase { -20017, "AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS" },
        NameCase { -20022, "AAX_RESULT_PACKET_STREAM_NOT_EMPTY" },
        NameCase { -20039, "AAX_ERROR_PROPERTY_UNDEFINED" },
        NameCase { -20042, "AAX_ERROR_UNKNOWN_EXCEPTION" },
        NameCase { -20046, "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW" },
        NameCase { -20047, "<unknown error code>" },
        NameCase { -20000, "<unknown error code>" },
        NameCase { -20051, "<unknown error code>" },
        NameCase { -333, "<unknown error code>" },
        NameCase { -20600, "plug-in defined error" },
        NameCase { -20700, "plug-in defined error" },
        NameCase { -21000, "plug-in defined error" },
        NameCase { -20599, "<unknown error code>" },
        NameCase { -21001, "<unknown error code>" },
        NameCase { 1, "<unknown error code>" },
        NameCase { INT32_MAX, "<unknown error code>" },
        NameCase { INT32_MIN, "<unknown error code>" },
        NameCase { (AAX_Result) 0x80000004u, "<unknown error code>" }));

    // Walks the 46 codes from -20001 down to -20046. Requiring 46 distinct names catches two codes
    // sharing one name. rfind with start position 0 checks that each name begins with the prefix,
    // not merely contains it.
    TEST (ResultNames, EveryCodeOfTheNamedBlockHasItsOwnName)
    {
        std::set<std::string> names;
        for (AAX_Result code = -20001; code >= -20046; --code)
        {
            const std::string name = AAX_ResultName (code);
            EXPECT_EQ (0u, name.rfind ("AAX_", 0)) << code << " reads " << name;
            names.insert (name);
        }
        EXPECT_EQ (46u, names.size());
    }

    // The decimal code follows the name in parentheses. INT32_MIN shows the sign and full
    // magnitude survive at the most negative value.
    TEST (ResultStrings, CarryTheNameAndTheDecimalCode)
    {
        EXPECT_EQ ("AAX_ERROR_NULL_OBJECT (-20004)", AAX_ResultString (-20004));
        EXPECT_EQ ("<unknown error code> (-20051)", AAX_ResultString (-20051));
        EXPECT_EQ ("AAX_SUCCESS (0)", AAX_ResultString (0));
        EXPECT_EQ ("<unknown error code> (-2147483648)", AAX_ResultString (INT32_MIN));
    }

    // The "func:" and "line:" parts each appear only when their argument is non-empty, and single
    // spaces join whatever parts are present.
    TEST (Exceptions, MessageJoinsDescriptionFunctionAndLineWithoutOtherSeparators)
    {
        EXPECT_EQ ("X func:F line:12", AAX::Exception::Any ("X", "F", "12").What());
        EXPECT_EQ ("X", AAX::Exception::Any ("X", "", "").What());
        EXPECT_EQ ("X line:7", AAX::Exception::Any ("X", "", "7").What());
        EXPECT_EQ ("X func:F", AAX::Exception::Any ("X", "F", "").What());

        // A ResultError's message is the same text AAX_ResultString gives for its code.
        const AAX::Exception::ResultError error (-20004);
        EXPECT_EQ (-20004, error.Code());
        EXPECT_EQ ("AAX_ERROR_NULL_OBJECT (-20004)", error.What());

        // Moving out of a temporary must leave the new object with both the code and the formatted
        // message.
        AAX::Exception::ResultError moved (std::move (AAX::Exception::ResultError (-20046)));
        EXPECT_EQ (-20046, moved.Code());
        EXPECT_EQ ("AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW (-20046)", moved.What());
    }

    /** Host services installed over a test host for the length of a test. */
    class WithHostServices : public ::testing::Test
    {
    protected:
        // Uses a default host configuration unless a derived fixture passes its own, as
        // TracingWithoutVersion3 does.
        explicit WithHostServices (HostConfig config = {}) : session (config) {}
        // Installs the global host services through AAXStartup. Every CheckedResults and Tracing
        // test relies on this having answered 0.
        void SetUp() override { ASSERT_EQ (0, AAXStartup (session.HostUnknown())); }
        void TearDown() override
        {
            // Shutdown runs before the check, so an empty OutstandingReferences list shows that
            // startup and shutdown together balance every reference taken from the host.
            AAXShutdown (nullptr);
            EXPECT_TRUE (session.OutstandingReferences().empty());
        }
        HostSession session;
    };

    using CheckedResults = WithHostServices;

    // Neither constructing from AAX_SUCCESS nor assigning it throws or sends a trace.
    TEST_F (CheckedResults, AcceptSuccessSilently)
    {
        AAX_CheckedResult result (AAX_SUCCESS);
        result = AAX_SUCCESS;
        EXPECT_EQ (0, result.Result());
        EXPECT_TRUE (session.Traces().empty());
    }

    // Assigning a failing code must send exactly one trace, throw ResultError, and leave the
    // object holding 0 rather than the failing code.
    TEST_F (CheckedResults, TraceThrowAndResetOnAFailedResult)
    {
        AAX_CheckedResult result;
        try
        {
            result = AAX_ERROR_NULL_OBJECT;
            // Reached only if the assignment did not throw.
            FAIL() << "no exception";
        }
        catch (const AAX::Exception::ResultError& error)
        {
            EXPECT_EQ (-20004, error.Code());
            EXPECT_EQ ("AAX_ERROR_NULL_OBJECT (-20004)", error.What());
        }
        // The stored result is reset to 0 by the failed assignment, so a later read does not see
        // the failure again.
        EXPECT_EQ (0, result.Result());

        const auto traces = session.Traces();
        ASSERT_EQ (1u, traces.size());
        // The trace goes out at priority 0x04000000, with "AAX_CheckedResult - throwing " followed
        // by the same text AAX_ResultString gives.
        EXPECT_EQ (0x04000000, traces[0].priority);
        EXPECT_EQ ("AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)", traces[0].text);
    }

    TEST_F (CheckedResults, ThrowFromTheConstructorToo)
    {
        // Constructing with a failing code behaves like assigning one. A plug-in defined code is
        // named with the plug-in text in the trace.
        EXPECT_THROW (AAX_CheckedResult (-20700), AAX::Exception::ResultError);
        ASSERT_EQ (1u, session.Traces().size());
        EXPECT_EQ ("AAX_CheckedResult - throwing plug-in defined error (-20700)", session.Traces()[0].text);
    }

    using Tracing = WithHostServices;

    TEST_F (Tracing, SendsFormattedTextAtItsPriority)
    {
        // Arguments are formatted printf-style before sending, and a successful send answers 0.
        EXPECT_EQ (0, AAX_Trace (0x08000000, "value %d of %s", 42, "x"));
        ASSERT_EQ (1u, session.Traces().size());
        EXPECT_EQ (0x08000000, session.Traces()[0].priority);
        EXPECT_EQ ("value 42 of x", session.Traces()[0].text);
    }

    // A 2000-byte message arrives as its first 511 bytes. A message of exactly 511 bytes arrives
    // unchanged, so 511 is the largest length kept whole.
    TEST_F (Tracing, CutsLongMessagesTo511Bytes)
    {
        const std::string longText (2000, 'a');
        EXPECT_EQ (0, AAX_Trace (1, "%s", longText.c_str()));
        ASSERT_EQ (1u, session.Traces().size());
        EXPECT_EQ (std::string (511, 'a'), session.Traces()[0].text);

        const std::string exact (511, 'b');
        AAX_Trace (1, "%s", exact.c_str());
        EXPECT_EQ (exact, session.Traces()[1].text);
    }

    TEST_F (Tracing, AnswersTheFormatErrorAndSendsNothingWhenFormattingFails)
    {
        // A wide character the C locale cannot encode makes the formatter fail.
        const wchar_t unencodable[] = { (wchar_t) 0xD800, 0 };
        // Failure is reported as AAX_ERROR_TRACE_FORMAT, and no partial text reaches the host.
        EXPECT_EQ (AAX_ERROR_TRACE_FORMAT, AAX_Trace (1, "%ls", unencodable));
        // Pins the numeric value: -20051, which the name table above reads as an unknown code.
        EXPECT_EQ (-20051, AAX_ERROR_TRACE_FORMAT);
        EXPECT_TRUE (session.Traces().empty());
    }

    TEST_F (Tracing, ReportsAssertionsWithLocationTextAndFlagOne)
    {
        // Direct reports pass file, line and text through unchanged, and the flags value reaching
        // the host is 1.
        EXPECT_EQ (0, AAX_ReportAssertion ("aax/some/file.cpp", 89, "0 != x"));
        ASSERT_EQ (1u, session.Assertions().size());
        const auto a = session.Assertions()[0];
        EXPECT_EQ ("aax/some/file.cpp", a.file);
        EXPECT_EQ (89, a.line);
        EXPECT_EQ ("0 != x", a.text);
        EXPECT_EQ (1, a.flags);

        int value = 1;
        // value is 1, so the condition fails and AAX_ASSERT reports its condition text as a second
        // assertion.
        AAX_ASSERT (value == 2);
        ASSERT_EQ (2u, session.Assertions().size());
        EXPECT_EQ ("value == 2", session.Assertions()[1].text);
    }

    // Six threads each send 200 numbered messages. Getting 1200 traces with 1200 distinct texts
    // shows none was lost or repeated. The last message of the last thread is looked up by its
    // exact text.
    TEST_F (Tracing, FromManyThreadsAtOnceEveryMessageArrivesWhole)
    {
        constexpr int threads = 6, perThread = 200;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([t] {
                for (int i = 0; i < perThread; ++i)
                    AAX_Trace (0x08000000, "thread %d message %d", t, i);
            });
        for (auto& w : workers)
            w.join();

        const auto traces = session.Traces();
        ASSERT_EQ ((size_t) (threads * perThread), traces.size());
        std::set<std::string> distinct;
        for (const auto& trace : traces)
            distinct.insert (trace.text);
        EXPECT_EQ ((size_t) (threads * perThread), distinct.size());
        EXPECT_EQ (1u, distinct.count ("thread 5 message 199"));
    }

    class TracingWithoutVersion3 : public WithHostServices
    {
    protected:
        // Offers host-services version 2 only, one below what assertion reports need.
        static HostConfig config() { HostConfig c; c.hostServicesVersion = 2; return c; }
        TracingWithoutVersion3() : WithHostServices (config()) {}
    };

    // Over version 2, traces still reach the host, but AAX_ReportAssertion answers
    // AAX_ERROR_NULL_OBJECT and records nothing.
    TEST_F (TracingWithoutVersion3, TracesReachTheHostButAssertionsAnswerNullObject)
    {
        EXPECT_EQ (0, AAX_Trace (1, "still here"));
        EXPECT_EQ (1u, session.Traces().size());
        EXPECT_EQ (AAX_ERROR_NULL_OBJECT, AAX_ReportAssertion ("f", 1, "c"));
        EXPECT_TRUE (session.Assertions().empty());
    }

    // No AAXStartup runs here, so no global host services exist. Trace and assertion calls answer
    // 0 and are dropped, and the session never creates a host-services object.
    TEST (TracingWithoutHostServices, IsDroppedAndAnswersZero)
    {
        HostSession session;
        ASSERT_EQ (nullptr, AAX_HostServicesGlobal::Get());
        EXPECT_EQ (0, AAX_Trace (1, "nobody listens %d", 1));
        EXPECT_EQ (0, AAX_ReportAssertion ("f", 1, "c"));
        EXPECT_TRUE (session.Traces().empty());
        EXPECT_TRUE (session.Created<vorn2::testhost::FakeHostServices>().empty());
    }
}
