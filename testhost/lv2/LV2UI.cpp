/*
 * Loads and instantiates a plug-in's X11 LV2 UI and keeps the state that its features point at.
 * The constructor runs load, which picks the UI from the bundle data through lilv and checks its
 * required features against the host's list. It then opens the UI binary with dlopen, finds the
 * matching descriptor and instantiates it with the host's features; any failure stores a message
 * and the library is closed again. After that, idle and resize call the UI's own extensions, while
 * resizeFunction carries the UI's size requests to the host and records each one. The destructor
 * cleans the UI up before unloading the library that holds its code.
 */
#include "LV2UI.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace vorn2::lv2host
{
namespace
{
/** A lilv node made from a URI, freed with its scope. */
struct UriNode
{
    LilvNode* node;
    UriNode (LilvWorld* world, const char* uri) : node (lilv_new_uri (world, uri)) {}
    ~UriNode() { lilv_node_free (node); }
    UriNode (const UriNode&) = delete;
    UriNode& operator= (const UriNode&) = delete;
};
} // namespace

PluginUI::PluginUI (World& world, Instance& instance, unsigned long parentWindow, ResizeHandler onResizeRequest,
                    std::optional<float> scaleFactor)
    : resizeHandler (std::move (onResizeRequest))
{
    // When load fails after dlopen succeeded (no matching descriptor, or instantiate returned
    // null), the library is closed here; handle stays null, so ok() is false and the destructor
    // never calls cleanup.
    if (! load (world, instance, parentWindow, scaleFactor) && library != nullptr)
    {
        dlclose (library);
        library = nullptr;
    }
}

PluginUI::~PluginUI()
{
    // cleanup must run before dlclose, because its code lives in the loaded library.
    if (handle != nullptr)
        descriptor->cleanup (handle);

    if (library != nullptr)
        dlclose (library);
}

bool PluginUI::load (World& world, Instance& instance, unsigned long parentWindow, std::optional<float> scaleFactor)
{
    if (! world.ok() || ! instance.ok())
    {
        failure = "no plug-in instance";
        return false;
    }

    auto* lilvWorld = world.lilvWorld();
    const auto* plugin = world.lilvPlugin();

    // The plug-in's X11 UI, as its bundle describes it.
    UriNode x11Class (lilvWorld, LV2_UI__X11UI);
    auto* uis = lilv_plugin_get_uis (plugin);
    const LilvUI* ui = nullptr;

    // Each X11 UI found overwrites the previous match, so the last one lilv lists is used.
    LILV_FOREACH (uis, i, uis)
        if (lilv_ui_is_a (lilv_uis_get (uis, i), x11Class.node))
            ui = lilv_uis_get (uis, i);

    if (ui == nullptr)
    {
        lilv_uis_free (uis);
        failure = "the bundle describes no X11 UI";
        return false;
    }

    uiUri = lilv_node_as_uri (lilv_ui_get_uri (ui));
    char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
    char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
    // A null parse result becomes an empty path; lilv's strings are freed once they have been
    // copied.
    const std::string binaryPath = binary != nullptr ? binary : "", bundlePath = bundle != nullptr ? bundle : "";
    lilv_free (binary);
    lilv_free (bundle);

    // Every feature the UI requires must be one this host gives.
    static constexpr const char* given[] = { LV2_URID__map, LV2_URID__unmap, LV2_UI__parent, LV2_UI__resize,
                                             LV2_UI__idleInterface, LV2_INSTANCE_ACCESS_URI, LV2_DATA_ACCESS_URI,
                                             LV2_OPTIONS__options };
    UriNode requiredFeature (lilvWorld, LV2_CORE__requiredFeature);
    auto* required = lilv_world_find_nodes (lilvWorld, lilv_ui_get_uri (ui), requiredFeature.node, nullptr);

    // Each required feature not in given overwrites failure, so the message names the last missing
    // one; a non-URI node compares as an empty string and so counts as missing.
    LILV_FOREACH (nodes, i, required)
    {
        const auto* node = lilv_nodes_get (required, i);
        const std::string feature = lilv_node_is_uri (node) ? lilv_node_as_uri (node) : "";
        if (std::none_of (std::begin (given), std::end (given), [&] (const char* g) { return feature == g; }))
            failure = "the UI requires a feature this host lacks: " + feature;
    }

    lilv_nodes_free (required);
    lilv_uis_free (uis);

    // Checked only after both lilv collections are freed, so a refusal leaks neither.
    if (! failure.empty())
        return false;

    library = dlopen (binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        const char* why = dlerror();
        failure = "cannot load " + binaryPath + ": " + (why != nullptr ? why : "?");
        return false;
    }

    const auto getDescriptor = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));

    if (getDescriptor == nullptr)
    {
        failure = binaryPath + " has no lv2ui_descriptor";
        return false;
    }

    // The loop ends at the first descriptor whose URI equals the UI's, or when the library returns
    // null for an index.
    for (uint32_t index = 0; descriptor == nullptr; ++index)
    {
        const auto* candidate = getDescriptor (index);
        if (candidate == nullptr)
            break;
        if (candidate->URI != nullptr && uiUri == candidate->URI)
            descriptor = candidate;
    }

    // Both functions are needed: instantiate makes the UI, and the destructor calls cleanup.
    if (descriptor == nullptr || descriptor->instantiate == nullptr || descriptor->cleanup == nullptr)
    {
        failure = binaryPath + " does not give the UI " + uiUri;
        descriptor = nullptr;
        return false;
    }

    // The features, pointing at members that live as long as the UI.
    urids = &world.urids();
    rateOption = static_cast<float> (instance.rate());
    const auto floatType = urids->map (LV2_ATOM__Float);
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids->map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rateOption });

    if (scaleFactor.has_value())
    {
        scaleOption = *scaleFactor;
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids->map (LV2_UI__scaleFactor), sizeof (float), floatType, &scaleOption });
    }

    // The all-zero option ends the options array.
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    // The UI calls back through hostResize with this object as its handle, which resizeFunction
    // casts back.
    hostResize = { this, resizeFunction };
    dataAccess.data_access = lilv_instance_get_descriptor (instance.lilvInstance())->extension_data;
    featureList = { { LV2_URID__map, urids->mapFeatureData() },
                    { LV2_URID__unmap, urids->unmapFeatureData() },
                    { LV2_UI__parent, reinterpret_cast<void*> (static_cast<uintptr_t> (parentWindow)) },
                    { LV2_UI__resize, &hostResize },
                    { LV2_UI__idleInterface, nullptr },
                    { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance.lilvInstance()) },
                    { LV2_DATA_ACCESS_URI, &dataAccess },
                    { LV2_OPTIONS__options, options.data() } };

    for (const auto& feature : featureList)
        features.push_back (&feature);

    // The null entry ends the feature array the UI reads.
    features.push_back (nullptr);

    LV2UI_Widget madeWidget = nullptr;
    handle = descriptor->instantiate (descriptor, world.pluginUri().c_str(), bundlePath.c_str(), writeFunction, this,
                                      &madeWidget, features.data());

    if (handle == nullptr)
    {
        failure = "the UI was not made";
        return false;
    }

    // The widget pointer is read back as the UI's X11 window id, the reverse of the parent cast.
    widget = static_cast<unsigned long> (reinterpret_cast<uintptr_t> (madeWidget));

    if (descriptor->extension_data != nullptr)
    {
        // Either extension may be absent; a null result turns idle() and resize() into no-ops.
        idleInterface = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        uiResize = static_cast<const LV2UI_Resize*> (descriptor->extension_data (LV2_UI__resize));
    }

    return true;
}

bool PluginUI::idle()
{
    // The UI's idle returns nonzero to ask to be closed, so that result, like a missing interface,
    // gives false.
    return handle != nullptr && idleInterface != nullptr && idleInterface->idle (handle) == 0;
}

std::optional<int> PluginUI::resize (int width, int height)
{
    if (handle == nullptr || uiResize == nullptr || uiResize->ui_resize == nullptr)
        return std::nullopt;

    return uiResize->ui_resize (handle, width, height);
}

void PluginUI::writeFunction (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*)
{
    // The plug-in's UI talks to its instance directly (instance-access); parameters reach the host as
    // the instance reports them on its output port.
}

int PluginUI::resizeFunction (LV2UI_Feature_Handle handle, int width, int height)
{
    auto& self = *static_cast<PluginUI*> (handle);
    // The request is recorded before the handler runs, so resizeRequests lists it even with no
    // handler, in which case the UI gets 0.
    self.requests.emplace_back (width, height);
    return self.resizeHandler != nullptr ? self.resizeHandler (width, height) : 0;
}
} // namespace vorn2::lv2host
