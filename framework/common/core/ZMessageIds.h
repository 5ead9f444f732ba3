// The framework's message ids. Code compares these constants; XML names the same messages by the
// same strings, which ZMessageRegistry maps to these ids. The ids are fixed: stored resources and
// every HandleZMessage depend on them. The table has holes, and the names stand exactly as they
// are, "ZBOXREDISTIBUTE" included.
#pragma once

#include <cstdint>

// Each framework message as (name, id), in order of id; ZMessageRegistry defines every one.
#define TARVO_FRAMEWORK_MESSAGES(M)                                                                   \
  M(ZERROR, -1) M(ZOK, 0) M(ZABOUT, 1) M(ZPREFSCHANGED, 2) M(ZATTACHED, 3) M(ZAUDIODRIVERSELECT, 4)   \
  M(ZBAR, 5) M(ZBOUNCE, 6) M(ZBOXREDISTIBUTE, 7) M(ZBUFFERCHANGED, 8) M(ZBYPASS, 9)                   \
  M(ZBUTTON, 10) M(ZBOUNCECANCEL, 11) M(ZCANCEL, 12) M(ZCHILDRESIZED, 13) M(ZCLOSE, 14)               \
  M(ZCOPY, 15) M(ZCREATE, 16) M(ZCUT, 17) M(ZDELETE, 18) M(ZDETACHED, 19)                             \
  M(ZDRAW, 20) M(ZDOCUMENTCHANGED, 21) M(ZDOCUMENTCLOSED, 22) M(ZDOCUMENTNEW, 23) M(ZDOCNEXT, 24)     \
  M(ZDOCPREV, 25) M(ZDOCCLOSE, 26) M(ZDOCSELECT, 27) M(ZEDIT, 28) M(ZELEMENTCHANGED, 29)              \
  M(ZELEMENTUPDATED, 30) M(ZFILECLOSE, 31) M(ZFILEOPEN, 32) M(ZFILENEW, 33) M(ZFILESAVE, 34)          \
  M(ZFILESAVEAS, 35) M(ZFOO, 36) M(ZFRAMERESIZED, 37) M(ZHIDE, 38) M(ZHZOOMTOALL, 39)                 \
  M(ZHZOOMTOSAMPLE, 40) M(ZKEYCOMMAND, 41) M(ZKNOB, 42) M(ZLABEL, 43) M(ZHZOOMOUT, 44)                \
  M(ZLOOPERSTART, 46) M(ZLOOP, 47) M(ZMAXBUFFERCHANGED, 48)                                           \
  M(ZMETER, 51) M(ZHZOOMIN, 52) M(ZVZOOMIN, 53) M(ZMODALENABLE, 54) M(ZMODALDISABLE, 55)              \
  M(ZMOUSEDOWN, 56) M(ZMOUSEUP, 57) M(ZMOUSEDOUBLECLICK, 58) M(ZMOUSEMOVED, 59)                       \
  M(ZMOVEFORWARDSMALL, 60) M(ZMOVEBACKSMALL, 61) M(ZMOVEFORWARDLARGE, 62) M(ZMOVEBACKLARGE, 63)       \
  M(ZMOVEPLAYHEADTOIN, 64) M(ZMOVEPLAYHEADTOOUT, 65) M(ZMOVEPLAYHEADTOHOME, 66)                       \
  M(ZMOVEPLAYHEADTOEND, 67) M(ZMOVEINPOINTTOPLAYHEAD, 68) M(ZMOVEOUTPOINTTOPLAYHEAD, 69)              \
  M(ZMOVED, 70) M(ZMUTE, 71) M(ZPASTE, 72) M(ZPLAY, 73) M(ZPRESETSAVE, 74) M(ZPRESETLOAD, 75)         \
  M(ZPORTVALUECHANGED, 76)                                                                            \
  M(ZPRINTLINE, 80) M(ZQUEUECHANGED, 81) M(ZQUIT, 82) M(ZRADIOBUTTONPRESSED, 83) M(ZRADIOOFF, 84)     \
  M(ZRANGECHANGED, 85) M(ZREADY, 86) M(ZRECORDSTART, 87) M(ZREDO, 88) M(ZRESIZE, 89)                  \
  M(ZSAVE, 90) M(ZSAVEAS, 91) M(ZSELECTALL, 93) M(ZSELECTIONREDO, 94) M(ZSELECTIONUNDO, 95)           \
  M(ZSELECTNONE, 96) M(ZSETDEFAULTS, 97) M(ZSHOW, 98) M(ZSHOWPREFS, 99)                               \
  M(ZSIZED, 100) M(ZSIZING, 101) M(ZSLIDER, 102) M(ZSOLO, 103) M(ZSTOP, 104) M(ZSYSSCROLLEVENT, 105)  \
  M(ZSYSCONTROLHITEVENT, 106) M(ZSYSCONTROLTRACKEVENT, 107) M(ZSAMPLERATECHANGED, 108) M(ZRESET, 109) \
  M(ZTIMER, 110) M(ZUNDO, 111) M(ZWHATEVER, 112) M(ZWHATYOUTALKINBOUTWILLIS, 113)                     \
  M(ZWINDOWCLOSED, 114) M(ZWINDOWOFFSETCHANGED, 115) M(ZWINFORCEREDRAW, 116) M(ZWINNEW, 117)          \
  M(ZWINMINIMIZE, 118) M(ZWINRESTORE, 119)                                                            \
  M(ZWINCLOSE, 120) M(ZWINNEXT, 121) M(ZWINPREV, 122) M(ZWINTILEH, 123) M(ZWINTILEV, 124)             \
  M(ZWINCASCADE, 125) M(ZWINTOOLACTIVATE, 126) M(ZWINTOOLDEACTIVATE, 127)                             \
  M(ZWINHALFNORMALSIZE, 128) M(ZWINDOUBLENORMALSIZE, 129)                                             \
  M(ZWINNORMALSIZE, 130) M(ZQTEVENT, 131) M(ZATTACHEDTOELEMENT, 132) M(ZSHOWDIALOG, 133)              \
  M(ZENABLE, 134) M(ZDISABLE, 135) M(ZDONEBOUNCING, 136) M(ZDONESAVING, 137) M(ZGOTOURL, 138)         \
  M(ZSCALEHORIZONTAL, 139)                                                                            \
  M(ZSCALEVERTICAL, 140) M(ZSYSCONTROLNOTIFICATION, 141) M(ZTEXTINPUT, 142) M(ZKEYDOWN, 143)          \
  M(ZADDTOOLBARITEM, 144) M(ZREMOVETOOLBARITEM, 145) M(ZMIDINOTEON, 146) M(ZMIDINOTEOFF, 147)         \
  M(ZMIDIPOLYPRESSURE, 148) M(ZMIDICONTROLLER, 149)                                                   \
  M(ZMIDIPROGRAMCHANGE, 150) M(ZMIDICHANNELPRESSURE, 151) M(ZMIDIPITCHBEND, 152)                      \
  M(ZMIDITIMECODE, 153) M(ZMIDISYSEX, 154) M(ZMIDIMONITOR, 155) M(ZMIDISEQUENCERFILLREQUEST, 156)     \
  M(ZDOCUMENTLOADED, 157) M(ZSHOWSYSDIALOG, 158) M(ZWMGRAPHNOTIFY, 159)                               \
  M(ZRELEASEMOVIE, 160) M(ZMOUSEENTERED, 161) M(ZMOUSELEFT, 162) M(PLUGINSAVETOPRESETA, 163)          \
  M(PLUGINRECALLPRESETA, 164) M(PLUGINSAVETOPRESETB, 165) M(PLUGINRECALLPRESETB, 166)                 \
  M(PLUGINSAVETOPRESETC, 167) M(PLUGINRECALLPRESETC, 168) M(PLUGINSAVETOPRESETD, 169)                 \
  M(PLUGINRECALLPRESETD, 170)                                                                         \
  M(ZPRESETLOADBEGIN, 182) M(ZPRESETLOADEND, 183)                                                     \
  M(ZUSERMESSAGESTART, 16777216)

namespace tarvo {

enum : int32_t {
#define TARVO_MESSAGE_ID(name, id) name = id,
  TARVO_FRAMEWORK_MESSAGES(TARVO_MESSAGE_ID)
#undef TARVO_MESSAGE_ID

  // Used in code only, without a registered name, so XML cannot name them.
  ZMENUCOMMAND = 49,  // a menu item or command was chosen (items "MenuID", "CmdWindow")
  ZMENUINIT = 50,     // a menu is about to open (items "Handle", "Position")
  ZMOUSEWHEEL = 181,  // a mouse-wheel event
};

}  // namespace tarvo
