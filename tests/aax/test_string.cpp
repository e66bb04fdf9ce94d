// AAX_CString: the library's string.
#include <AAX_CString.h>

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <stdexcept>

namespace
{
    TEST (String, NullTextIsEmptyEverywhere)
    {
        // The cast selects the const char* constructor for a null pointer. The result must still
        // give a non-null, empty buffer from Get(), so callers can pass it to C string functions
        // without checking for null.
        const AAX_CString fromNull (static_cast<const char*> (nullptr));
        EXPECT_EQ (0u, fromNull.Length());
        ASSERT_NE (nullptr, fromNull.Get());
        EXPECT_STREQ ("", fromNull.Get());

        AAX_CString s ("abc");
        // Set, assigning a null const char*, and Append with null each treat the null as empty
        // text rather than failing.
        s.Set (nullptr);
        EXPECT_STREQ ("", s.Get());
        s = "x";
        s = static_cast<const char*> (nullptr);
        EXPECT_EQ (0u, s.Length());
        s.Append (nullptr);
        EXPECT_EQ (0u, s.Length());
        // Comparing with nullptr treats the null side as empty text, so an empty string is not
        // unequal to it and "a" is.
        EXPECT_FALSE (s != nullptr);
        EXPECT_TRUE (AAX_CString ("a") != nullptr);
    }

    TEST (String, MaxLengthIsOneBelowTheLargestUnsigned)
    {
        EXPECT_EQ (4294967294u, AAX_CString().MaxLength());
    }

    TEST (String, CopiesAndAssignsThroughTheInterface)
    {
        AAX_CString a ("first");
        const AAX_IString& asInterface = a;
        // Building from an AAX_IString reference uses the interface overload, not the ordinary
        // copy constructor.
        AAX_CString b (asInterface);
        EXPECT_STREQ ("first", b.Get());

        AAX_CString target ("old");
        AAX_IString& targetInterface = target;
        targetInterface = asInterface;
        EXPECT_STREQ ("first", target.Get());
        a.Set ("changed");
        EXPECT_STREQ ("first", target.Get()) << "a copy, not a view";

        targetInterface = targetInterface; // self-assignment keeps the text
        EXPECT_STREQ ("first", target.Get());
    }

    struct NumberCase { double value; int precision; const char* text; };

    class AppendNumber : public ::testing::TestWithParam<NumberCase> {};

    TEST_P (AppendNumber, FormatsFixedPointWithTheGivenDecimals)
    {
        AAX_CString s ("v=");
        s.AppendNumber (GetParam().value, GetParam().precision);
        // The expected text keeps the "v=" prefix, so this also checks that AppendNumber appends
        // after the existing text.
        EXPECT_EQ (std::string ("v=") + GetParam().text, s.Get());
    }

    // Output is fixed-point with exactly `precision` decimals and no exponent, even for 1234567.
    // Rounding follows the stored binary value, so 19.9996 carries over into "20.000" and -0.0001
    // keeps its sign as "-0.000".
    INSTANTIATE_TEST_SUITE_P (Table, AppendNumber, ::testing::Values (
        NumberCase { 0.5, 3, "0.500" },
        NumberCase { -2.0, 3, "-2.000" },
        NumberCase { 2.0, 3, "2.000" },
        NumberCase { 1234567.0, 3, "1234567.000" },
        NumberCase { 0.0005, 3, "0.001" },   // stored slightly above the half
        NumberCase { 0.0045, 3, "0.004" },   // stored slightly below the half
        NumberCase { 1.0005, 3, "1.000" },   // below
        NumberCase { 2.0005, 3, "2.001" },   // above
        NumberCase { 1.25, 1, "1.2" },       // exactly the half: the stored value decides, ties to even
        NumberCase { 19.9996, 3, "20.000" },
        NumberCase { -0.0001, 3, "-0.000" }));

    TEST (String, NumbersIgnoreTheProcessLocale)
    {
        // A locale with a decimal comma, when the machine has one; the classic one is used regardless.
        const char* candidates[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8" };
        // Both the C locale and the C++ global locale are saved, because the loop changes both and
        // number code may read either.
        std::string previous = std::setlocale (LC_ALL, nullptr);
        std::locale previousGlobal;
        for (const char* name : candidates)
        {
            // std::locale throws std::runtime_error for a name the machine lacks, and the next
            // candidate is then tried. If none exists, the test runs under the existing locale.
            try
            {
                std::locale::global (std::locale (name));
                std::setlocale (LC_ALL, name);
                break;
            }
            catch (const std::runtime_error&) {}
        }

        AAX_CString s;
        // A formatter that follows the process locale would write "1234,500" here under a
        // decimal-comma locale.
        s.AppendNumber (1234.5, 3);
        double parsed = 0.0;
        const bool ok = AAX_CString ("1234.5").ToDouble (&parsed);

        // The locales are restored before the checks, so a failed expectation cannot leave later
        // tests in the same process under a changed locale.
        std::locale::global (previousGlobal);
        std::setlocale (LC_ALL, previous.c_str());

        EXPECT_STREQ ("1234.500", s.Get());
        EXPECT_TRUE (ok);
        EXPECT_DOUBLE_EQ (1234.5, parsed);
    }

    struct ParseCase { const char* text; bool ok; double value; };

    class ToDouble : public ::testing::TestWithParam<ParseCase> {};

    TEST_P (ToDouble, ReadsANumberFromTheStartOrWritesZero)
    {
        // The value starts at 99 so that a failed parse has to write 0 rather than leave the
        // argument as it was.
        double value = 99.0;
        EXPECT_EQ (GetParam().ok, AAX_CString (GetParam().text).ToDouble (&value)) << GetParam().text;
        EXPECT_DOUBLE_EQ (GetParam().value, value) << GetParam().text;
    }

    // Leading whitespace is skipped and trailing text is ignored, so "12.5dB" gives 12.5. Text
    // with no digits, including a lone "-", returns false.
    INSTANTIATE_TEST_SUITE_P (Table, ToDouble, ::testing::Values (
        ParseCase { "12.5dB", true, 12.5 },
        ParseCase { "  \t\n-3", true, -3.0 },
        ParseCase { "1e3 Hz", true, 1000.0 },
        ParseCase { "abc", false, 0.0 },
        ParseCase { "", false, 0.0 },
        ParseCase { "   ", false, 0.0 },
        ParseCase { "-", false, 0.0 }));

    TEST (String, EraseRemovesAtMostWhatRemainsAndRefusesPositionsPastTheEnd)
    {
        AAX_CString s ("0123456789");
        // Only three characters remain from position 7, so asking for 5 removes "789" instead of
        // failing.
        s.Erase (7, 5);
        EXPECT_STREQ ("0123456", s.Get());
        s.Erase (2, 2);
        EXPECT_STREQ ("01456", s.Get());
        s.Erase (5, 1); // at the end: nothing to remove
        EXPECT_STREQ ("01456", s.Get());
        EXPECT_THROW (s.Erase (6, 1), std::out_of_range);
        EXPECT_STREQ ("01456", s.Get());
    }

    TEST (String, IndexClearAndCompare)
    {
        AAX_CString s ("abc");
        // operator[] gives a writable reference into the string's own characters.
        s[1] = 'X';
        EXPECT_STREQ ("aXc", s.Get());
        EXPECT_TRUE (s != "abc");
        EXPECT_FALSE (s != "aXc");
        s.Clear();
        EXPECT_EQ (0u, s.Length());
        EXPECT_STREQ ("", s.Get());
    }
}
