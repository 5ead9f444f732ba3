/* The binary interface between a plug-in bundle and its host.
 *
 * A bundle is a directory "Name.bundle" whose Contents/Linux/libName.so exports two C functions
 * and nothing else:
 *
 *   int32_t DAEPlugInEntry(uint32_t hostInterfaceVersion, const DAEPlugInInterface** outInterface);
 *   void DAEPlugInClose(void);
 *
 * DAEPlugInEntry makes the plug-in's group on its first call (the bundle's group factory, then the
 * group's initialisation, which declares the effect types) and answers the table of functions
 * below; every further call answers the same table and counts one more user. DAEPlugInClose ends
 * one user; the last one deletes the group. The host deletes its instances before it closes, and
 * closes before it unloads the library. An entry whose host speaks another major version of this
 * interface answers kDAEErr_InterfaceVersion and makes nothing.
 *
 * Every function answers a status: 0 (noErr) or a negative error code. Nothing is thrown across
 * this interface: whatever a plug-in raises inside a call becomes its status (a CDAEError its own
 * code, an allocation failure memFullErr, anything else kDAEErr_Unexpected).
 *
 * Threads: DeliverMIDI and Render run on the host's audio thread, every other function on its
 * main thread; the host never runs two main-thread calls, or two audio-thread calls, of one
 * instance at once. The host callbacks may come on either thread.
 *
 * Numbering: channels are numbered from 1 where a function takes a channel number and indexed
 * from 0 in arrays; controls are numbered from 1 in the order the plug-in added them. Control
 * values are 32-bit: a control's range runs from INT32_MIN to INT32_MAX.
 *
 * Strings that the interface hands out (names in the group and type descriptions) stay valid
 * until the last DAEPlugInClose.
 */
#ifndef DAE_PLUGIN_INTERFACE_H
#define DAE_PLUGIN_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define kDAEPlugInEntryName "DAEPlugInEntry"
#define kDAEPlugInCloseName "DAEPlugInClose"

/* Major version in the high 16 bits, minor in the low 16: a host and a bundle work together when
 * the majors are equal. Each change of the table raises the minor version by one:
 * 0x00010001 added the editor in a host window (OpenEditor .. CloseEditor);
 * 0x00010002 retired RunEditorCommand and SetEditorValue, whose work the editor in a host window
 * carries: their slots stay where they were, and a bundle of this version answers kDAEErr_Param
 * there, so that an older host that calls them is refused rather than misled;
 * 0x00010003 retired GetEditorValue and GetEditorChangeCount in the same way: a host learns what
 * the editor shows from its window's pixels and from the controls' values and gestures. */
#define kDAEPlugInInterfaceVersion 0x00010003u

/* Status codes. The 0 and the Mac codes keep their Mac values; -7054, -7083 and -7103 are the
 * library's answers that plug-ins give to hosts; the -72xx codes are this library's own refusals
 * of host calls it cannot carry out. */
enum {
  kDAENoErr = 0,
  kDAEErr_Param = -50,               /* a null pointer, a number out of range, a bad size */
  kDAEErr_MemFull = -108,            /* an allocation failed */
  kDAEErr_InstantiationFailed = -7054, /* the plug-in refused to make the instance */
  kDAEErr_BadChunk = -7083,          /* a chunk that is empty, unknown or malformed */
  kDAEErr_InputNotConnected = -7103, /* an AudioSuite block without input channel 1 */
  kDAEErr_NotInitialized = -7201,    /* the instance was not initialised, or that failed */
  kDAEErr_WrongKind = -7202,         /* a real-time call on an AudioSuite instance or back */
  kDAEErr_UnsupportedFormat = -7203, /* samples other than 32-bit float */
  kDAEErr_TooManyFrames = -7204,     /* more frames than the size announced to the instance */
  kDAEErr_Unexpected = -7205,        /* the plug-in raised something that is no CDAEError */
  kDAEErr_InterfaceVersion = -7206,  /* host and bundle speak different major versions */
  kDAEErr_NotProcessing = -7207,     /* an AudioSuite block outside a run */
  kDAEErr_NoEditor = -7208           /* the plug-in made no editor, or it is not open */
};

/* Kinds of effect type. */
enum { kDAEKind_AudioSuite = 1, kDAEKind_RTAS = 2 };

/* Stem formats: the channel layout of a type's input, output and side chain. */
enum { kDAEStemFormat_Mono = 0, kDAEStemFormat_Stereo = 1 };

/* Kinds of control. */
enum { kDAEControl_OnOff = 1, kDAEControl_Discrete = 2, kDAEControl_Continuous = 3 };

/* AudioSuite sample formats (bytes per sample: 3, 4, 4). This library renders 32-bit float only
 * and refuses the others. */
enum { kDAESampleFormat_Int24 = 0, kDAESampleFormat_Float32 = 1, kDAESampleFormat_Int32 = 2 };

/* AudioSuite process modes: a run renders the selection, or previews it to the user. */
enum { kDAEProcessMode_Render = 0, kDAEProcessMode_Preview = 1 };

/* Names are "\n"-separated lists that run from the longest form to the shortest. */
typedef struct DAEGroupInfo {
  const char* manufacturerNames;
  uint32_t manufacturerID; /* 4-character code */
  const char* groupNames;
  int32_t groupNameFlags; /* as the plug-in declared them */
  int32_t usesMIDI;       /* 1 when the group takes MIDI input */
  int32_t typeCount;
  int32_t gestaltCount;
  const int32_t* gestalts; /* gestaltCount selectors */
} DAEGroupInfo;

typedef struct DAETypeInfo {
  int32_t kind; /* kDAEKind_... */
  uint32_t typeID;
  uint32_t productID;
  int32_t typeValue; /* the third value the type was declared with */
  const char* names;
  int32_t category;
  int32_t inputStemFormat;
  int32_t outputStemFormat;
  int32_t sideChainStemFormat;
  int32_t inputChannels;  /* 1 mono, 2 stereo, 0 for an unknown stem format */
  int32_t outputChannels;
  const char* pageTableName; /* the control-surface resource name, null when none */
  int32_t gestaltCount;
  const int32_t* gestalts;
} DAETypeInfo;

typedef struct DAEControlInfo {
  uint32_t id;  /* 4-character code, 0 when none */
  int32_t kind; /* kDAEControl_... */
  int32_t automatable;
  int32_t isMasterBypass;
  int32_t stepCount;     /* values of a discrete or on/off control; 0 for a continuous one */
  int32_t defaultValue;  /* the default as a 32-bit control value */
  double minimum;        /* continuous: the range; discrete: the first and last index */
  double maximum;
  double step;           /* continuous: the step the plug-in declared; otherwise 1 */
  double defaultNative;  /* the default in the control's own unit (or its index) */
} DAEControlInfo;

/* One MIDI event for a node: up to three message bytes, at a frame offset into the next render
 * buffer. */
typedef struct DAEMIDIEvent {
  int32_t sampleOffset;
  uint8_t length; /* 1 to 3 */
  uint8_t bytes[3];
} DAEMIDIEvent;

/* One channel's audio in an AudioSuite block. The host owns the samples. */
typedef struct DAEAudioBlock {
  void* data;           /* the channel's samples; null for a channel that is not connected */
  int32_t frameCount;   /* input: the frames in the block, 0 on return when consumed;
                           output: the frames produced, set on return */
  int32_t byteCount;    /* the bytes at data: the input's samples, or the output's room */
  int32_t sampleFormat; /* kDAESampleFormat_... */
  int32_t position;     /* the frame position of the block's first frame in the selection */
} DAEAudioBlock;

/* A QuickDraw rectangle, in QuickDraw's field order. */
typedef struct DAERect {
  int16_t top, left, bottom, right;
} DAERect;

/* A click in the editor, where the library's view takes it: the point in the local coordinates of
 * the editor's port, the Carbon modifier bits (cmdKey 0x100, shiftKey 0x200, optionKey 0x800,
 * controlKey 0x1000) and the time in ticks of 1/60 s. */
typedef struct DAEEditorClick {
  int16_t h, v;
  uint16_t modifiers;
  uint32_t when;
} DAEEditorClick;

typedef struct OpaqueGrafPtr* DAEPort; /* the QuickDraw port of a host window */

typedef struct DAEInstance DAEInstance;

/* The plug-in's calls into its host for one instance: a control value that the plug-in sets (the
 * host records it as automation) and the begin and end of a user's gesture on a control. Any of
 * them may be null. */
typedef struct DAEHostCallbacks {
  void* context;
  void (*controlChanged)(void* context, int32_t control, int32_t value);
  void (*controlTouched)(void* context, int32_t control);
  void (*controlReleased)(void* context, int32_t control);
} DAEHostCallbacks;

/* How the host sets up a new instance: the session's sample rate (Hz, handed to the instance once
 * it is initialised) and the largest real-time buffer it will render (frames; 0: the host does not
 * say, and the instance assumes 32). */
typedef struct DAEInstanceSetup {
  double sampleRate;
  int32_t hostBufferSize;
  DAEHostCallbacks callbacks;
} DAEInstanceSetup;

typedef struct DAEPlugInInterface {
  uint32_t version; /* kDAEPlugInInterfaceVersion of the bundle */

  /* The group and its types. */
  int32_t (*GetGroupInfo)(DAEGroupInfo* info);
  int32_t (*GetTypeInfo)(int32_t typeIndex, DAETypeInfo* info); /* typeIndex from 0 */

  /* Life cycle. NewInstance runs the type's process factory: a refusal answers the plug-in's code
   * (kDAEErr_InstantiationFailed when it gave none) and leaves no instance. Initialize runs the
   * plug-in's effect initialisation once, then hands it the session's sample rate; until it has
   * succeeded every call but SetSampleRate, SetConnections and DeleteInstance answers
   * kDAEErr_NotInitialized (the rate and the connections are kept for it).
   * SetSampleRate takes a rate of 0 or more (0: unknown). */
  int32_t (*NewInstance)(int32_t typeIndex, const DAEInstanceSetup* setup, DAEInstance** outInstance);
  void (*DeleteInstance)(DAEInstance* instance);
  int32_t (*Initialize)(DAEInstance* instance);
  int32_t (*SetSampleRate)(DAEInstance* instance, double sampleRate);
  int32_t (*GetLatency)(DAEInstance* instance, int32_t* frames);
  int32_t (*Idle)(DAEInstance* instance);

  /* Controls, numbered from 1. GetControlName writes the control's name for at most maxLength
   * characters (1 to 255) and a 0 byte into name, which holds nameSize bytes; a name that does not
   * fit is cut. GetControlValueString shows a 32-bit value in the control's own terms. */
  int32_t (*GetControlCount)(DAEInstance* instance, int32_t* count);
  int32_t (*GetControlInfo)(DAEInstance* instance, int32_t control, DAEControlInfo* info);
  int32_t (*GetControlName)(DAEInstance* instance, int32_t control, int32_t maxLength, char* name, int32_t nameSize);
  int32_t (*GetControlValue)(DAEInstance* instance, int32_t control, int32_t* value);
  int32_t (*SetControlValue)(DAEInstance* instance, int32_t control, int32_t value);
  int32_t (*GetControlValueString)(DAEInstance* instance, int32_t control, int32_t value, int32_t maxLength,
                                   char* text, int32_t textSize);
  int32_t (*ControlValueToNative)(DAEInstance* instance, int32_t control, int32_t value, double* native);
  int32_t (*NativeToControlValue)(DAEInstance* instance, int32_t control, double native, int32_t* value);

  /* Which channels the host has connected: bit c stands for channel c + 1. A new instance has
   * every channel of its type connected. */
  int32_t (*SetConnections)(DAEInstance* instance, uint32_t inputMask, uint32_t outputMask);

  /* Real time. inputs and outputs hold one pointer per channel of the type (inputCount and
   * outputCount must be the type's counts); a connected channel's pointer must not be null.
   * frames runs from 0 to the host buffer size. Connected outputs that are not also inputs are
   * cleared before the plug-in renders, so a buffer it leaves alone reads as silence. */
  int32_t (*Render)(DAEInstance* instance, const float* const* inputs, int32_t inputCount, float* const* outputs,
                    int32_t outputCount, int32_t frames);
  /* One value and one clip flag per output channel, as the plug-in's meters read them. */
  int32_t (*GetMeters)(DAEInstance* instance, int32_t* values, char* clips, int32_t count);

  /* MIDI input: the nodes an instance made (none for AudioSuite types), and delivery of events to
   * one of them, at once, on the calling thread. A node that is not enabled takes nothing. */
  int32_t (*GetMIDINodeCount)(DAEInstance* instance, int32_t* count);
  int32_t (*GetMIDINodeName)(DAEInstance* instance, int32_t node, char* name, int32_t nameSize);
  int32_t (*DeliverMIDI)(DAEInstance* instance, int32_t node, const DAEMIDIEvent* events, int32_t count);

  /* Chunks: a 56-byte header (SFicPlugInChunk) whose first word is the whole size, then the
   * plug-in's bytes. GetChunk fills buffer (bufferSize bytes, at least the size GetChunkSize
   * answered) and answers the bytes written. SetChunk takes a chunk as GetChunk gave it: its size
   * word may not claim more than size, and the plug-in sees only the bytes it claims. */
  int32_t (*GetChunkCount)(DAEInstance* instance, int32_t* count);
  int32_t (*GetChunkInfo)(DAEInstance* instance, int32_t index, uint32_t* chunkID, int32_t* registration,
                          char* name, int32_t nameSize);
  int32_t (*GetChunkSize)(DAEInstance* instance, uint32_t chunkID, int32_t* size);
  int32_t (*GetChunk)(DAEInstance* instance, uint32_t chunkID, void* buffer, int32_t bufferSize, int32_t* written);
  int32_t (*SetChunk)(DAEInstance* instance, uint32_t chunkID, const void* chunk, int32_t size);

  /* AudioSuite. A run starts with records that describe the blocks to come (byteCount the room of
   * the largest block; data may be null) and ends with EndAudioSuiteRun. Each block hands one
   * input and one output record per channel; on return the records hold the frames consumed and
   * produced, and produced the frames produced. Blocks are at most as large as the run said;
   * outputs must have room for the input's frames. GetAudioSuitePosition asks the plug-in about
   * a position of a channel (from 1); result stays untouched when it has no answer. */
  int32_t (*BeginAudioSuiteRun)(DAEInstance* instance, const DAEAudioBlock* inputs, const DAEAudioBlock* outputs,
                                int32_t channelCount, int32_t processMode);
  int32_t (*ProcessAudioSuiteBlock)(DAEInstance* instance, DAEAudioBlock* inputs, DAEAudioBlock* outputs,
                                    int32_t channelCount, int32_t* produced);
  int32_t (*EndAudioSuiteRun)(DAEInstance* instance);
  int32_t (*GetAudioSuitePosition)(DAEInstance* instance, int32_t channel, int32_t position, int32_t* result);

  /* Retired slots, kept in place: each answers kDAEErr_Param. The editor is reached only through
   * its window (OpenEditor .. CloseEditor); nothing reads or drives its document beside it. */
  int32_t (*RetiredRunEditorCommand)(DAEInstance* instance, const char* command);
  int32_t (*RetiredGetEditorValue)(DAEInstance* instance, const char* element, double* value);
  int32_t (*RetiredSetEditorValue)(DAEInstance* instance, const char* element, double value);
  int32_t (*RetiredGetEditorChangeCount)(DAEInstance* instance, const char* element, int32_t* count);

  /* The plug-in's editor in a host window. OpenEditor asks the plug-in for its editor view (once;
   * a later call answers the same editor) and answers its rectangle, (0, 0, height, width) in the
   * editor's own coordinates. SetEditorPort gives the editor the port of the host window it
   * draws in: the port's bounds say where the editor lies (bounds that start at (-x, -y) put its
   * top-left x pixels right and y down; bounds at (0, 0) or beyond, at the port's top-left); the
   * editor then takes that window's mouse events while it is the user focus window. A null port
   * takes the window away again. DrawEditor draws the part of the editor that update covers
   * (local coordinates of the port) into the port; ClickEditor hands a click to the editor's view
   * as the library's view would get it. CloseEditor takes the port away; the editor may be opened
   * again. Main thread. kDAEErr_NoEditor when the plug-in made no editor, or (Draw, Click) while
   * it has no port. */
  int32_t (*OpenEditor)(DAEInstance* instance, DAERect* rect);
  int32_t (*SetEditorPort)(DAEInstance* instance, DAEPort port);
  int32_t (*DrawEditor)(DAEInstance* instance, const DAERect* update);
  int32_t (*ClickEditor)(DAEInstance* instance, const DAEEditorClick* click);
  int32_t (*CloseEditor)(DAEInstance* instance);
} DAEPlugInInterface;

typedef int32_t (*DAEPlugInEntryProc)(uint32_t hostInterfaceVersion, const DAEPlugInInterface** outInterface);
typedef void (*DAEPlugInCloseProc)(void);

#ifdef __cplusplus
}
#endif

#endif
