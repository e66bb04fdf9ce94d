// Enumerations of the AAX binding library. Every enumeration that crosses the host boundary or is
// cast to a 32-bit number has a fixed 32-bit underlying type.
#pragma once

#include "AAX.h"

//==============================================================================
// Stem formats: the upper 16 bits hold the format's index, the lower 16 bits its channel count.

#define AAX_STEM_FORMAT(aIndex, aChannelCount) ((int32_t) ((aIndex) * 0x10000 + (aChannelCount)))
// The value is cast to uint32_t before the shift so that a negative format shifts as plain bits.
// The int16_t cast then reads the top half as signed. None is 0xFF9C0000, and its top half 0xFF9C
// comes back as -100; Any's top half 0xFFFF comes back as -1. Positive indices pass through
// unchanged: 5.1 is 0x00060006 and gives 6.
#define AAX_STEM_FORMAT_INDEX(aStemFormat) ((int16_t) (((uint32_t) (aStemFormat)) >> 16))
// Only the low 16 bits are kept, so 5.1 (0x00060006) gives 6, while None, Any and the reserved
// formats give 0. A channel count alone doesn't identify a format: LCRS and Quad both give 4 and
// differ only in their index, 3 against 4.
#define AAX_STEM_FORMAT_CHANNEL_COUNT(aStemFormat) ((uint16_t) (((uint32_t) (aStemFormat)) & 0xFFFFu))

// Each value packs a distinct index with its channel count, so formats compare as whole numbers.
// The indices below run from 0 to 20 without gaps. For example, Stereo is 1 * 0x10000 + 2 =
// 0x00010002, which is 65538.
enum AAX_EStemFormat : int32_t
{
    AAX_eStemFormat_Mono       = AAX_STEM_FORMAT (0, 1),
    AAX_eStemFormat_Stereo     = AAX_STEM_FORMAT (1, 2),
    AAX_eStemFormat_LCR        = AAX_STEM_FORMAT (2, 3),
    AAX_eStemFormat_LCRS       = AAX_STEM_FORMAT (3, 4),
    AAX_eStemFormat_Quad       = AAX_STEM_FORMAT (4, 4),
    AAX_eStemFormat_5_0        = AAX_STEM_FORMAT (5, 5),
    AAX_eStemFormat_5_1        = AAX_STEM_FORMAT (6, 6),
    AAX_eStemFormat_6_0        = AAX_STEM_FORMAT (7, 6),
    AAX_eStemFormat_6_1        = AAX_STEM_FORMAT (8, 7),
    AAX_eStemFormat_7_0_SDDS   = AAX_STEM_FORMAT (9, 7),
    AAX_eStemFormat_7_1_SDDS   = AAX_STEM_FORMAT (10, 8),
    AAX_eStemFormat_7_0_DTS    = AAX_STEM_FORMAT (11, 7),
    AAX_eStemFormat_7_1_DTS    = AAX_STEM_FORMAT (12, 8),
    // Formats with an index above 12 are announced only to hosts that describe their support.
    AAX_eStemFormat_7_0_2      = AAX_STEM_FORMAT (13, 9),
    // The three reserved indices carry a channel count of 0, as do None, Any and the count entry,
    // so a channel-count check alone can't tell any of them apart.
    AAX_eStemFormat_Reserved_1 = AAX_STEM_FORMAT (14, 0),
    AAX_eStemFormat_Reserved_2 = AAX_STEM_FORMAT (15, 0),
    AAX_eStemFormat_Reserved_3 = AAX_STEM_FORMAT (16, 0),
    // The ambisonic channel counts follow (order + 1) squared: first order has 4 channels, second
    // order 9 and third order 16.
    AAX_eStemFormat_Ambi_1_ACN = AAX_STEM_FORMAT (17, 4),
    AAX_eStemFormat_Ambi_2_ACN = AAX_STEM_FORMAT (18, 9),
    AAX_eStemFormat_Ambi_3_ACN = AAX_STEM_FORMAT (19, 16),
    AAX_eStemFormat_7_1_2      = AAX_STEM_FORMAT (20, 10),
    // Index 21 is one past the highest real index, 20, so AAX_STEM_FORMAT_INDEX of this entry
    // yields the number of indices. Its channel count is 0.
    AAX_eStemFormatNum         = AAX_STEM_FORMAT (21, 0),

    // -100 * 0x10000 = -6553600, which the int32_t underlying type holds as the bit pattern
    // 0xFF9C0000. The index macro reads -100 back from it and the channel-count macro reads 0.
    AAX_eStemFormat_None       = AAX_STEM_FORMAT (-100, 0),   // 0xFF9C0000
    AAX_eStemFormat_Any        = AAX_STEM_FORMAT (-1, 0),     // 0xFFFF0000
    // Decoded with the macros, this value gives index 32767 and channel count 65535, which match
    // no format above.
    AAX_eStemFormat_INT32_MAX  = 0x7FFFFFFF
};

// Both checks stop compilation if a change to the macro's arithmetic or to either entry alters the
// bit patterns stated beside those entries.
static_assert ((uint32_t) AAX_eStemFormat_None == 0xFF9C0000u, "stem format None");
static_assert ((uint32_t) AAX_eStemFormat_Any == 0xFFFF0000u, "stem format Any");

//==============================================================================
/** Description properties. The pointer properties are 36 to 42. */
enum AAX_EProperty : int32_t
{
    AAX_eProperty_NoID                          = 0,
    // MinProp shares the value 10 with ManufacturerID, so a switch over AAX_EProperty can't list
    // both as case labels. The numbering has gaps, such as 12 and 16 to 35, so not every value
    // between MinProp and MaxProp is a named property.
    AAX_eProperty_MinProp                       = 10,

    AAX_eProperty_ManufacturerID                = 10,
    AAX_eProperty_ProductID                     = 11,
    AAX_eProperty_PlugInID_Native               = 13,
    AAX_eProperty_PlugInID_AudioSuite           = 14,
    AAX_eProperty_PlugInID_TI                   = 15,

    // Properties 36 to 42 are the pointer properties, the kind the version 3 property map stores
    // with AddPointerProperty. TIDLLFileName, at 39, falls inside that range too.
    AAX_eProperty_NativeProcessProc             = 36,
    AAX_eProperty_NativeInstanceInitProc        = 37,
    AAX_eProperty_NativeBackgroundProc          = 38,
    AAX_eProperty_TIDLLFileName                 = 39,
    AAX_eProperty_TIProcessProc                 = 40,
    AAX_eProperty_TIInstanceInitProc            = 41,
    AAX_eProperty_TIBackgroundProc              = 42,

    AAX_eProperty_InputStemFormat               = 51,
    AAX_eProperty_OutputStemFormat              = 52,
    AAX_eProperty_AudioBufferLength             = 54,

    AAX_eProperty_CanBypass                     = 60,
    AAX_eProperty_SupportsSideChainInput        = 61,
    AAX_eProperty_SupportsSaveRestore           = 62,
    AAX_eProperty_ObservesTransportState        = 63,

    AAX_eProperty_Constraint_AlwaysProcess      = 150,
    AAX_eProperty_Constraint_MultiMonoSupport   = 151,
    AAX_eProperty_Constraint_DoNotApplyDefaultSettings = 152,

    AAX_eProperty_Meter_Type                    = 300,
    AAX_eProperty_Meter_Orientation             = 301,

    // MaxProp, at 401, lies above the highest named property, Meter_Orientation at 301.
    AAX_eProperty_MaxProp                       = 401
};

enum AAX_ESupportLevel : int32_t
{
    // Uninitialized is 0, so a zero-initialized support level reads as Uninitialized rather than
    // as any real answer.
    AAX_eSupportLevel_Uninitialized = 0,
    AAX_eSupportLevel_Unsupported   = 1,
    AAX_eSupportLevel_Supported     = 2,
    AAX_eSupportLevel_Disabled      = 3,
    AAX_eSupportLevel_ByProperty    = 4
};

enum AAX_EAudioBufferLength : int32_t
{
    // Each value is the base-2 exponent of the buffer length: 1 << 0 = 1, 1 << 5 = 32, 1 << 6 = 64
    // and 1 << 10 = 1024. Undefined, at -1, stands for no length. Max is an alias of the 1024
    // entry, not a further size.
    AAX_eAudioBufferLength_Undefined = -1,
    AAX_eAudioBufferLength_1    = 0,
    AAX_eAudioBufferLength_32   = 5,
    AAX_eAudioBufferLength_64   = 6,
    AAX_eAudioBufferLength_1024 = 10,
    AAX_eAudioBufferLength_Max  = AAX_eAudioBufferLength_1024
};

enum AAX_EDataInPortType : int32_t
{
    AAX_eDataInPortType_Buffered    = 0,
    AAX_eDataInPortType_Unbuffered  = 1,
    AAX_eDataInPortType_Incremental = 2
};

enum AAX_EPrivateDataOptions : int32_t
{
    // These values go into the uint32_t iOptions argument of the component descriptor's
    // AddPrivateData. DefaultOptions is 0, so passing no bits selects it.
    AAX_ePrivateDataOptions_DefaultOptions = 0,
    AAX_ePrivateDataOptions_KeepOnReset    = 1
};

enum AAX_EMIDINodeType : int32_t
{
    // These node types are passed to AddMIDINode of the component descriptor and to
    // AddControlMIDINode of the version 2 effect descriptor.
    AAX_eMIDINodeType_LocalInput  = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global      = 2,
    AAX_eMIDINodeType_Transport   = 3
};

enum AAX_EResourceType : int32_t
{
    // These values are passed as the first argument of the effect descriptor's AddResourceInfo,
    // with None as 0.
    AAX_eResourceType_None         = 0,
    AAX_eResourceType_PageTable    = 1,
    AAX_eResourceType_PageTableDir = 2
};

enum AAX_EMeterType : int32_t
{
    AAX_eMeterType_Input    = 0,
    AAX_eMeterType_Output   = 1,
    AAX_eMeterType_CLGain   = 2,
    AAX_eMeterType_EGGain   = 3,
    AAX_eMeterType_Analysis = 4,
    AAX_eMeterType_Other    = 5,
    // None sits at INT32_MAX instead of following Other at 6, so a check that a type is at most
    // Other excludes it.
    AAX_eMeterType_None     = 0x7FFFFFFF
};

enum AAX_EMeterOrientation : int32_t
{
    AAX_eMeterOrientation_Default    = 0,
    // BottomLeft is an alias sharing the value 0 with Default, so a switch can't hold both as case
    // labels.
    AAX_eMeterOrientation_BottomLeft = AAX_eMeterOrientation_Default,
    AAX_eMeterOrientation_TopRight   = 1,
    AAX_eMeterOrientation_Center     = 2,
    AAX_eMeterOrientation_ReverseEQ  = 3
};

/** Categories of effects (a bit set). */
enum AAX_EPlugInCategory : int32_t
{
    // The categories are single bits that combine with bitwise OR; for example, EQ | Dynamics =
    // 0x3. The effect descriptor's AddCategory takes a category as a uint32_t. None is 0, the
    // empty set.
    AAX_ePlugInCategory_None        = 0x00000000,
    AAX_ePlugInCategory_EQ          = 0x00000001,
    AAX_ePlugInCategory_Dynamics    = 0x00000002,
    AAX_ePlugInCategory_PitchShift  = 0x00000004,
    AAX_ePlugInCategory_Reverb      = 0x00000008,
    AAX_ePlugInCategory_Delay       = 0x00000010,
    AAX_ePlugInCategory_Modulation  = 0x00000020,
    AAX_ePlugInCategory_Harmonic    = 0x00000040,
    AAX_ePlugInCategory_NoiseReduction = 0x00000080,
    AAX_ePlugInCategory_Dither      = 0x00000100,
    AAX_ePlugInCategory_SoundField  = 0x00000200,
    AAX_ePlugInCategory_HWGenerators = 0x00000400,
    AAX_ePlugInCategory_SWGenerators = 0x00000800,
    AAX_ePlugInCategory_WrappedPlugin = 0x00001000,
    AAX_EPlugInCategory_Effect      = 0x00002000
};

//==============================================================================
// Run time.

enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Discrete   = 0,
    AAX_eParameterType_Continuous = 1
};

/** Orientation hints for host controls; the values combine as bits into an int32. */
enum AAX_EParameterOrientationBits : int32_t
{
    // Five names share the value 0, so they are the defaults of the combination and can't be
    // tested with a bitwise AND: (o & BottomMinTopMax) is always 0.
    AAX_eParameterOrientation_Default               = 0,
    AAX_eParameterOrientation_BottomMinTopMax       = 0,
    AAX_eParameterOrientation_LeftMinRightMax       = 0,
    AAX_eParameterOrientation_RotarySingleDotMode   = 0,
    AAX_eParameterOrientation_RotaryLeftMinRightMax = 0,
    // The nonzero values are the distinct bits 1, 2, 4, 8 and 16, which OR together into an
    // AAX_EParameterOrientation; for example, RightMinLeftMax | RotaryWrapMode = 9.
    AAX_eParameterOrientation_RightMinLeftMax       = 1,
    AAX_eParameterOrientation_TopMinBottomMax       = 2,
    AAX_eParameterOrientation_RotaryBoostCutMode    = 4,
    AAX_eParameterOrientation_RotaryWrapMode        = 8,
    AAX_eParameterOrientation_RotaryRightMinLeftMax = 16
};

/** A combination of AAX_EParameterOrientationBits. */
typedef int32_t AAX_EParameterOrientation;

/** Where a parameter update comes from. */
enum AAX_EUpdateSource : int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter   = 1,
    AAX_eUpdateSource_Chunk       = 2,
    AAX_eUpdateSource_Delay       = 3
};

enum AAX_EHighlightColor : int32_t
{
    // Num is 4, the number of colors listed before it, and is not a color itself.
    AAX_eHighlightColor_Red    = 0,
    AAX_eHighlightColor_Blue   = 1,
    AAX_eHighlightColor_Green  = 2,
    AAX_eHighlightColor_Yellow = 3,
    AAX_eHighlightColor_Num    = 4
};

enum AAX_EViewContainer_Type : int32_t
{
    // NULL is 0, so a zeroed value means no container type.
    AAX_eViewContainer_Type_NULL   = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND   = 3
};

/** Modifier keys as the view container reports them (a bit set). */
enum AAX_EModifiers : int32_t
{
    // The modifiers are single bits that combine with OR; for example, Shift | Command = 9. Alt,
    // Cntl and WINKEY are aliases that share the bits of Option, Control and Command, so a test
    // for Alt also matches Option.
    AAX_eModifiers_None            = 0,
    AAX_eModifiers_Shift           = 1 << 0,
    AAX_eModifiers_Control         = 1 << 1,
    AAX_eModifiers_Option          = 1 << 2,
    AAX_eModifiers_Command         = 1 << 3,
    AAX_eModifiers_SecondaryButton = 1 << 4,
    AAX_eModifiers_Alt             = AAX_eModifiers_Option,
    AAX_eModifiers_Cntl            = AAX_eModifiers_Control,
    AAX_eModifiers_WINKEY          = AAX_eModifiers_Command
};

enum AAX_EFrameRate : int32_t
{
    // Undeclared is 0, and the declared rates count up from 1 to 19.
    AAX_eFrameRate_Undeclared      = 0,
    AAX_eFrameRate_24Frame         = 1,
    AAX_eFrameRate_25Frame         = 2,
    AAX_eFrameRate_2997NonDrop     = 3,
    AAX_eFrameRate_2997DropFrame   = 4,
    AAX_eFrameRate_30NonDrop       = 5,
    AAX_eFrameRate_30DropFrame     = 6,
    AAX_eFrameRate_23976           = 7,
    AAX_eFrameRate_47952           = 8,
    AAX_eFrameRate_48Frame         = 9,
    AAX_eFrameRate_50Frame         = 10,
    AAX_eFrameRate_5994NonDrop     = 11,
    AAX_eFrameRate_5994DropFrame   = 12,
    AAX_eFrameRate_60NonDrop       = 13,
    AAX_eFrameRate_60DropFrame     = 14,
    AAX_eFrameRate_100Frame        = 15,
    AAX_eFrameRate_11988NonDrop    = 16,
    AAX_eFrameRate_11988DropFrame  = 17,
    AAX_eFrameRate_120NonDrop      = 18,
    AAX_eFrameRate_120DropFrame    = 19
};

enum AAX_EFeetFramesRate : int32_t
{
    AAX_eFeetFramesRate_23976 = 0,
    AAX_eFeetFramesRate_24    = 1,
    AAX_eFeetFramesRate_25    = 2
};

/** Notifications the host sends to the effect (four-character codes). */
enum AAX_ENotificationEvent : int32_t
{
    // Each value is a four-character code held as a 32-bit integer. These values travel as
    // AAX_CTypeID in the controller's SendNotification and in the GUI's and direct-data objects'
    // NotificationReceived.
    AAX_eNotificationEvent_InsertPositionChanged      = 0x41586970, // 'AXip'
    AAX_eNotificationEvent_TrackNameChanged           = 0x4158746E, // 'AXtn'
    AAX_eNotificationEvent_EnteringOfflineMode        = 0x41586F66, // 'AXof'
    AAX_eNotificationEvent_ExitingOfflineMode         = 0x41586F6E, // 'AXon'
    AAX_eNotificationEvent_SideChainBeingConnected    = 0x41587363, // 'AXsc'
    AAX_eNotificationEvent_SideChainBeingDisconnected = 0x41587364, // 'AXsd'
    AAX_eNotificationEvent_ASProcessingState          = 0x41537073, // 'ASps'
    AAX_eNotificationEvent_ASPreviewState             = 0x41535076  // 'ASPv'
};

/** The processing state an offline (AudioSuite) pass reports with its notification. */
enum AAX_EProcessingState : int32_t
{
    AAX_eProcessingState_StopPass       = 0,
    AAX_eProcessingState_StartPass      = 1,
    AAX_eProcessingState_BeginPassGroup = 2,
    AAX_eProcessingState_EndPassGroup   = 3
};

/** Curve kinds a host can ask an effect to draw (four-character codes). */
enum AAX_ECurveType : int32_t
{
    // None is 0 and lies outside the four-character codes used by the other curve types.
    AAX_eCurveType_None      = 0,
    AAX_eCurveType_EQ        = 0x41586571, // 'AXeq'
    AAX_eCurveType_Dynamics  = 0x41586479, // 'AXdy'
    AAX_eCurveType_Reduction = 0x41586472  // 'AXdr'
};

/** Encoding of a text handed to the host (page-table file paths). */
enum AAX_ETextEncoding : int32_t
{
    // The version 2 page-table controller's file operations take this encoding for their path
    // argument; UTF8 is 0 and Undefined is -1.
    AAX_eTextEncoding_Undefined = -1,
    AAX_eTextEncoding_UTF8      = 0
};

/** Target platforms a controller reports. */
enum AAX_ETargetPlatform : int32_t
{
    AAX_eTargetPlatform_None      = 0,
    AAX_eTargetPlatform_Native    = 1,
    AAX_eTargetPlatform_TI        = 2,
    AAX_eTargetPlatform_External  = 3
};
