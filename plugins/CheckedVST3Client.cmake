# The framework's VST3 client with the few changes that keep its reading of a host's state inside the
# bytes the host gave: a copy of its wrapper in the build tree, made by exact text replacement. Each
# replaced text must occur in the framework's file exactly once, or the build stops here, so that a
# different framework version is looked at again instead of being built unchecked.
#
# vorn2_checked_vst3_client(out_dir): writes <build>/plugins/vst3-client/CheckedVST3Wrapper.cpp and
# sets out_dir to the folder to put on the include path.

# _vorn2_replace(text_var old new): old must be in the text exactly once.
function(_vorn2_replace text_var old new)
    set(text "${${text_var}}")
    string(LENGTH "${text}" length_before)
    string(LENGTH "${old}" old_length)
    string(REPLACE "${old}" "" without "${text}")
    string(LENGTH "${without}" length_without)
    math(EXPR occurrences "(${length_before} - ${length_without}) / ${old_length}")
    if(NOT occurrences EQUAL 1)
        message(FATAL_ERROR "Vorn2 VST3 client: a text to replace occurs ${occurrences} times (not once) in "
                            "the framework's VST3 wrapper:\n${old}")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(vorn2_checked_vst3_client out_dir)
    set(source "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/vst3-client")
    file(READ "${source}" text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")

    # 1. The mark at the end of a state is compared as bytes; made into a text, an incomplete UTF-8
    #    sequence in its last bytes would be read on past the end of the state.
    _vorn2_replace(text
"            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)"
"            if (std::memcmp (buffer + size - jucePrivDataIdentifierSize, kJucePrivateDataIdentifier,
                             jucePrivDataIdentifierSize) == 0)")

    # 2. The private data's size is the host's word: one larger than the state makes the remaining size
    #    wrap round, and the plug-in would be handed a length far beyond the state. Such a state is
    #    refused as a whole, changing nothing.
    _vorn2_replace(text
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);"
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                     || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);")

    # 3. The private data itself is read within its bytes (see VST3PrivateState.h).
    _vorn2_replace(text
"                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty (\"Bypass\", var (false))));"
"                setBypassed (::vorn2::vst3::bypassFromPrivateState (data, sizeInBytes));")

    # 4. A stream that hands the state over in more than one read: each read goes after the last one
    #    instead of over it, and no more than the room left is asked for.
    _vorn2_replace(text
"                if (state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)"
"                if (state->read (addBytesToPointer (block.getData(), len), static_cast<int32> (block.getSize() - (size_t) len), &bytesRead) != kResultOk)")

    # The wrapper's own includes are relative to its folder in the framework.
    _vorn2_replace(text "#include \"../utility/juce_CheckSettingMacros.h\"" "#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>")
    _vorn2_replace(text "#include \"../utility/juce_IncludeSystemHeaders.h\"" "#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>")
    _vorn2_replace(text "#include \"../utility/juce_IncludeModuleHeaders.h\"" "#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>")
    _vorn2_replace(text "#include \"../utility/juce_WindowsHooks.h\"" "#include <juce_audio_plugin_client/utility/juce_WindowsHooks.h>")
    _vorn2_replace(text "#include \"../utility/juce_LinuxMessageThread.h\"" "#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>")

    # Written only when it changed, so that a new configure run does not rebuild the client.
    file(WRITE "${folder}/CheckedVST3Wrapper.cpp.new" "${text}")
    file(COPY_FILE "${folder}/CheckedVST3Wrapper.cpp.new" "${folder}/CheckedVST3Wrapper.cpp" ONLY_IF_DIFFERENT)
    file(REMOVE "${folder}/CheckedVST3Wrapper.cpp.new")
    set(${out_dir} "${folder}" PARENT_SCOPE)
endfunction()
