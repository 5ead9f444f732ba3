// ZMeter: an animated level meter of up to eight channels side by side, each read from a float
// element of the document, with a clip lamp lit while a channel's clip-count element is above 0.
// The meter is polled, never notified: the window's animation timer calls Animate on every tick,
// which reads the elements, moves each displayed level toward its target (upward at once,
// downward by the fall-off factor per tick) and invalidates the meter rectangle only when
// something shown has changed. A heartbeat element that stays the same for 3 ticks or more is
// taken as silence. A click on the lamp strip (the meter's top 14 rows) resets the clip counts of
// channels 0 and 1 and writes a toggling 0 / 1 to the meter's own discrete element.
//
// A segment meter (no `bitmap` child) builds its images when attached and lets go of the column
// images when detached: a black rounded body, a red clip cap, per channel a lit and an unlit
// column of segments cut by pixel rows at the displayed level, a bevelled frame, and a scale
// drawn once into a cached image. A vertical meter (narrower than tall) has columns of
// H - 25 pixels starting 22 below the meter top; a horizontal one has rows of the meter's width,
// sh high, lit from the left. A bitmap meter draws its resource images: per channel the clip-lit
// or clip-unlit lamp at the column's top and, below it, the lit image cut at the level with the
// unlit one above the cut. The meter draws only images it has.
//
// Thread rule: the thread that runs the window's events, its timers and the application's queue.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZColor.h"
#include "ZControl.h"
#include "ZNamedElement.h"
#include "ZRect.h"
#include "ZString.h"

namespace tarvo {

class ZBitmap;
class ZElement;

class ZMeter : public ZControl {
 public:
  enum : int32_t { kMaxChannels = 8 };
  enum : int32_t { kLampRows = 14, kColumnTop = 22, kColumnInset = 25, kScaleTop = 26 };
  enum ScaleLocation : int32_t { kScaleNone = 0, kScaleLeft, kScaleRight, kScaleBelow, kScaleAbove };

  // The control XML, then the meter's attributes and children. "numchannels" above 8 or below 0
  // raises ZException -1; no meter is made.
  ZMeter(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZMeter() override;

  boost::shared_ptr<ZXMLElement> ExtractHeader() override;  // raises ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // raises ZException -2
  ZString GetClassNameString() override;                    // "ZMeterClass"
  // "ZSLIDER" sets the value from its float "SliderValue" (ZException -1 without) and redraws.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override;
  void AttachedToWindow() override;
  void DetachedFromWindow() override;
  void Draw(const ZRect& rect) override;
  // Binds every used channel's elements and the heartbeat by name; a name the document lacks
  // leaves its link empty.
  void DocumentChanged() override;
  // Lets go of every element, so none outlives its document here.
  void DocumentClosed() override;
  void MouseDown(ZPoint point, uint32_t modifiers) override;
  void Animate() override;
  // The subviews' rates, then the fall-off factor that takes a level to 0.33 in 0.3 s.
  void SetUpdateRate(float framesPerSecond) override;

  // The value over the element's range: 0 at or below Min, 1 at or above Max; 0 without element.
  virtual float GetChannelLevel(boost::shared_ptr<ZElement> element, float value);
  virtual int32_t GetChannelGap();  // pixels between columns (rows of a horizontal meter)
  virtual float GetScaleTop() { return scaleTop; }
  virtual void SetScaleTop(float value) { scaleTop = value; }
  virtual float GetScaleFloor() { return scaleFloor; }
  virtual void SetScaleFloor(float value) { scaleFloor = value; }
  virtual void DrawScale();
  virtual void DrawMeterBackground(const ZRect& rect);
  virtual void DrawClipCap();
  virtual void DrawClipIndicator();
  virtual void DrawExtras(const ZRect& rect);
  virtual void UpdateChannel(int32_t channel);

  // The fall-off factor for a rate: 0.33 ^ (1 / (fps x 0.3)), base and exponent in single
  // precision, the power in double, the result a float.
  static float FallOffFactor(float framesPerSecond);
  // One component step of the segment colour ramp: x + trunc((y - x) / 255 x f x 255), in 8 bits.
  static ZColor Ramp(const ZColor& from, const ZColor& to, float f);

  int32_t CountChannels() const { return channelCount; }
  bool IsVertical() const { return vertical; }
  bool IsSegmentMeter() const { return segmentWidth != 0; }
  float GetDisplayedLevel(int32_t channel) const { return displayed[channel]; }
  bool GetClipFlag(int32_t channel) const { return clipFlags[channel]; }
  float GetFallOffFactor() const { return fallOff; }
  uint32_t GetStallCount() const { return stallCount; }
  ZRect GetMeterRect() const { return meterRect; }
  int32_t GetSegmentWidth() const { return segmentWidth; }
  int32_t GetSegmentHeight() const { return segmentHeight; }
  int32_t GetColumnLength() const { return columnLength; }
  int32_t GetScaleMarkCount() const { return scaleMarks; }
  const ZString& GetLevelName(int32_t channel) const { return levels[channel].GetName(); }
  const ZString& GetClipName(int32_t channel) const { return clips[channel].GetName(); }
  ZColor GetStageColor(int32_t stage) const { return colours[stage]; }  // 0 unlit, 1..3 stages
  boost::shared_ptr<ZBitmap> GetLitImage() const { return lit; }
  boost::shared_ptr<ZBitmap> GetUnlitImage() const { return unlit; }
  boost::shared_ptr<ZBitmap> GetScaleImage() const { return scaleImage; }
  // The y of each scale mark, in view coordinates; one mark lies at the top position.
  int32_t ScaleMarkY(int32_t mark) const;

 private:
  void ReadSegmentOptions(const boost::shared_ptr<ZXMLElement>& xml);
  void ReadBitmaps(const boost::shared_ptr<ZXMLElement>& xml);
  void BuildSegmentImages(bool vertical);
  void BuildBodyImages();
  void BuildFrameImage();
  ZColor SegmentColour(int32_t segment, int32_t count) const;
  void DrawVerticalSegments();
  void DrawHorizontalSegments();
  void DrawBitmapColumns();
  void DrawScaleMarks(ZBitmap& image);

  int32_t channelCount;
  // Polled, never observed; each named "empty" unless the XML names it.
  ZNamedElement levels[kMaxChannels];
  ZNamedElement clips[kMaxChannels];
  ZNamedElement heartbeat;
  bool vertical;
  bool clipFlags[kMaxChannels];
  boost::shared_ptr<ZBitmap> background, clipCap, unlit, lit, clipUnlit, clipLit, frameImage;
  float displayed[kMaxChannels];  // 0..1, what the meter shows
  float drawn[kMaxChannels];      // the displayed level at the last draw
  int32_t segmentHeight;          // pixels per segment along the column
  int32_t segmentWidth;           // column width in pixels; 0 for a bitmap meter
  int32_t columnLength;           // pixels, vertical segment meters
  float transition;               // fraction of the column where the ramp changes stage
  ZColor colours[4];              // unlit, stage1, stage2, stage3
  ZRect meterRect;                // view coordinates
  int32_t scaleMarks;             // -1: none
  bool scaleText;
  int32_t scaleLocation;
  float scaleTop, scaleFloor;
  int32_t labelBoxSize;           // text height of "99" + 1, measured once
  boost::shared_ptr<ZBitmap> scaleImage;
  uint8_t clickToggle;
  float fallOff;                  // multiplier per tick for a falling level
  float lastHeartbeat;
  uint32_t stallCount;            // ticks the heartbeat value has not changed
};

}  // namespace tarvo
