// The host drops its references from any thread; the module's objects go when the last one goes, and
// their deletion (the processor, the parameter tree the message thread serves) waits for the message
// thread. Under ThreadSanitizer (scripts/run-sanitized.sh) a deletion that ran beside the message
// thread shows.
#include "ModuleTestSupport.h"

#include <atomic>
#include <thread>

using namespace vorn2;

TEST (ModuleReleases, TheLastTwoReferencesDroppedAtOnceOnTwoThreadsDeleteTheObjectOnce)
{
    auto host = moduletest::openModule();
    ASSERT_NE (host, nullptr);

    // A second instance keeps the framework and its message thread up while the first ones go.
    testhost::ModuleInstance keeper (*host, 2, 48000.0);
    ASSERT_EQ (keeper.Status(), AAX_SUCCESS) << keeper.StatusText();

    for (int round = 0; round < 20; ++round)
    {
        auto instance = std::make_unique<testhost::ModuleInstance> (*host, 2, 48000.0);
        ASSERT_EQ (instance->Status(), AAX_SUCCESS) << instance->StatusText();

        // Changes the message thread is still handing to the parameter tree when the object goes.
        for (int i = 0; i < 8; ++i)
            instance->SetParameter ("FlushDepth", (i % 4) / 4.0);

        AAX_IACFEffectParameters* effect = &instance->Effect();
        effect->AddRef();
        effect->AddRef();
        instance.reset();   // uninitialised, and the instance's own reference dropped: two remain

        std::atomic<int> ready { 0 };
        auto dropOne = [&]
        {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            effect->Release();
        };
        std::thread one (dropOne), two (dropOne);
        one.join();
        two.join();

        ASSERT_EQ (host->LiveObjects(), 1) << "round " << round << ": only the keeper is left";
    }
}
