/*
 * Exercises a float sample buffer from its storage up to its saved XML form. The storage tests fix
 * the rules that the others lean on: a length, a capacity rounded up from it, and padding between
 * the two that stays allocated. Sample operations and integer conversions are then checked against
 * small hand-worked arrays. The XML tests send samples out through ToXML and back through FromXML,
 * either directly or by way of text, and check after a refused restore that the buffer kept its
 * old state.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include "ZBuffer.h"
#include "ZException.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"

using tarvo::ZBuffer;
using tarvo::ZException;
using tarvo::ZRange;
using tarvo::ZXMLDocument;
using tarvo::ZXMLElement;
using ElementPtr = boost::shared_ptr<ZXMLElement>;

namespace {

using tarvo::test::Raised;

// Expected errors are compared as whole strings, with the leading number included.
const char kSizeError[] = "-1 Error Trying to create a buffer of improper size.";
const char kRestoreSizeError[] = "-1 Incompatible buffer restore. Buffers are of different size.";

// Comparing bit patterns tells -0.0 from 0.0 and lets a NaN match itself, which == on floats does
// not. Copying the bytes avoids reading a float through a pointer of another type.
uint32_t Bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

float FromBits(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Writes from sample 0 and leaves samples past the given values as they were. A failed ASSERT
// returns from this helper only, so the calling test goes on with an unfilled buffer.
void Fill(ZBuffer& b, const std::vector<float>& values) {
  ASSERT_LE(values.size(), b.GetLength());
  std::copy(values.begin(), values.end(), b.GetData());
}

// Takes GetLength() samples, not the capacity, so comparing the result checks the length as well
// as the values.
std::vector<float> Samples(const ZBuffer& b) { return std::vector<float>(b.GetData(), b.GetData() + b.GetLength()); }

// The first "buffer" element of an XML text, as the element-state reader would find it.
ElementPtr ParseBuffer(const std::string& text) {
  // The document is local and ends with this call, so the caller relies on the returned shared
  // pointer alone to keep the element alive.
  ZXMLDocument document(text.data(), int(text.size()));
  return document.GetNamedChild("buffer", 0);
}

ElementPtr Fixture(const char* name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
  std::stringstream text;
  // Streaming the file's buffer copies it whole, with spaces and line breaks kept, whereas >> into
  // a string would stop at the first space.
  text << in.rdbuf();
  return ParseBuffer(text.str());
}

// The text that a document holds after the element is added to it: what a file would store.
std::string Written(ElementPtr element) {
  // The root is given no name, and its text is then just that of the child, with no enclosing tag.
  ZXMLElement root;
  root.AddChild(element, 0);
  return std::string(root.GetText(), size_t(root.GetLength()));
}

// --- construction and storage ---

TEST(ZBufferStorage, CapacityIsTheLengthRoundedUpToAMultipleOfFour) {
  const uint32_t cases[][2] = {{1, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {4097, 4100}};
  for (const auto& c : cases) {
    ZBuffer b(c[0], "b");
    EXPECT_EQ(b.GetLength(), c[0]);
    EXPECT_EQ(b.GetCapacity(), c[1]) << c[0];
    b.Resize(c[0] + 1);
    // This is the same rounding for a length one greater: (c + 1 + 3) & ~3. From 4 the new length
    // 5 needs capacity 8, while from 1 the new length 2 still fits in 4.
    EXPECT_EQ(b.GetCapacity(), (c[0] + 4) & ~3u) << c[0] + 1;
  }
}

TEST(ZBufferStorage, ANewBufferIsZeroedNamedAndWithoutSampleRate) {
  ZBuffer b(5, "ElementBuffer");
  EXPECT_STREQ(b.GetName(), "ElementBuffer");
  EXPECT_EQ(b.GetSampleRate(), 0.0f);
  // The loop runs to the capacity, 8 for this length of 5, because SetLength can later bring the
  // padding into view.
  for (uint32_t i = 0; i < b.GetCapacity(); ++i) EXPECT_EQ(b.GetData()[i], 0.0f);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.GetData()) % 64, 0u);
}

TEST(ZBufferStorage, AZeroOrWrappingCapacityIsASizeErrorAndResizeThenKeepsTheBuffer) {
  // Rounding up adds 3 in 32 bits: 4294967293 + 3 wraps to 0, and 4294967295 + 3 wraps to 2, which
  // rounds down to 0. Both therefore end at the same zero capacity as a length of 0.
  for (uint32_t length : {0u, 4294967293u, 4294967295u}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(Raised([&] { ZBuffer b(length, "b"); }), kSizeError);
    ZBuffer kept(2, "kept");
    Fill(kept, {0.25f, -0.5f});
    const float* storage = kept.GetData();
    EXPECT_EQ(Raised([&] { kept.Resize(length); }), kSizeError);
    EXPECT_EQ(kept.GetLength(), 2u);
    // An unchanged address shows that the size was refused before the old storage was given up.
    EXPECT_EQ(kept.GetData(), storage);
    EXPECT_EQ(Samples(kept), (std::vector<float>{0.25f, -0.5f}));
  }
}

TEST(ZBufferStorage, SetLengthMovesOnlyTheLengthAndStaysWithinTheCapacity) {
  ZBuffer b(5, "b");
  Fill(b, {1, 2, 3, 4, 5});
  const float* storage = b.GetData();
  b.SetLength(2);
  EXPECT_EQ(Samples(b), (std::vector<float>{1, 2}));
  // Growing back within the capacity uncovers what is stored there: 3, 4 and 5 were not erased by
  // the shorter length, and the last three are the zeroed padding.
  b.SetLength(8);
  EXPECT_EQ(b.GetLength(), 8u);
  EXPECT_EQ(Samples(b), (std::vector<float>{1, 2, 3, 4, 5, 0, 0, 0}));
  // A length past the capacity is capped at 8 rather than raising an error or allocating, so
  // pointers to the samples stay valid.
  b.SetLength(9);
  EXPECT_EQ(b.GetLength(), 8u);
  EXPECT_EQ(b.GetCapacity(), 8u);
  EXPECT_EQ(b.GetData(), storage);
}

TEST(ZBufferStorage, ClearZeroesTheWholeCapacity) {
  ZBuffer b(5, "b");
  // The padding is filled too, past the length of 5, so a Clear that stopped at the length would
  // leave 3.0 in the last three places.
  std::fill(b.GetData(), b.GetData() + b.GetCapacity(), 3.0f);
  b.Clear();
  for (uint32_t i = 0; i < b.GetCapacity(); ++i) EXPECT_EQ(b.GetData()[i], 0.0f);
}

// --- sample operations ---

TEST(ZBufferSamples, CopyTakesTheShorterLengthAndLeavesTheTail) {
  ZBuffer longer(4, "long"), shorter(2, "short"), target(3, "target");
  Fill(longer, {1, 2, 3, 4});
  Fill(shorter, {9, 8});
  target.Copy(&longer);
  EXPECT_EQ(Samples(target), (std::vector<float>{1, 2, 3}));
  // The second copy has only two samples to give, so the 3 left by the first copy must survive at
  // the end.
  target.Copy(&shorter);
  EXPECT_EQ(Samples(target), (std::vector<float>{9, 8, 3}));
}

TEST(ZBufferSamples, ClipLimitsToTheBoundsAndPeakIsTheLargestMagnitude) {
  ZBuffer b(4, "b");
  Fill(b, {-0.75f, 0.5f, 1.5f, -2.0f});
  // The peak has to be read before Clip, which changes the samples in place. The largest magnitude
  // belongs to -2.0; a signed maximum would give 1.5.
  EXPECT_EQ(b.GetPeak(), 2.0f);
  b.Clip(-1.0f, 1.0f);
  EXPECT_EQ(Samples(b), (std::vector<float>{-0.75f, 0.5f, 1.0f, -1.0f}));
  ZBuffer two(2, "two");
  Fill(two, {-0.75f, 0.5f});
  EXPECT_EQ(two.GetPeak(), 0.75f);
}

TEST(ZBufferSamples, RangeOperationsTouchOnlyTheirStretch) {
  ZBuffer source(5, "source"), b(5, "b");
  Fill(source, {1, 2, 3, 4, 5});
  Fill(b, {9, 9, 9, 9, 9});
  // A range is a start and a count, and the last argument is where writing begins: source samples
  // 1 to 3, holding 2, 3 and 4, land at indices 2 to 4.
  b.CopyRange(&source, ZRange(1, 3), 2);
  EXPECT_EQ(Samples(b), (std::vector<float>{9, 9, 2, 3, 4}));
  b.ClearRange(ZRange(1, 2));
  EXPECT_EQ(Samples(b), (std::vector<float>{9, 0, 0, 3, 4}));
  // A count of 0 clears nothing, not even the sample at the start index.
  b.ClearRange(ZRange(4, 0));
  EXPECT_EQ(b.GetData()[4], 4.0f);
}

TEST(ZBufferSamples, RangeFromInclusiveEndsIsEmptyWhenTheEndPrecedesTheStart) {
  // With both ends included the count is end - start + 1, so 2 to 5 gives 4. For 3 to 0 that would
  // be -2, which must become 0 and not wrap to a huge count.
  EXPECT_EQ(ZRange::FromEnds(2, 5), ZRange(2, 4));
  EXPECT_EQ(ZRange::FromEnds(3, 2), ZRange(3, 0));
  EXPECT_EQ(ZRange::FromEnds(3, 0), ZRange(3, 0));
}

// --- integer conversions ---

TEST(ZBufferIntegers, ExportsTruncateTowardZeroAtTheirLimits) {
  struct Case {
    float sample;
    uint8_t u8;
    int16_t i16;
    int32_t i32;
  };
  // The 8-bit form is centred on 128 with a scale of 128: 0.5 gives 64 + 128 = 192, and 1.0 would
  // give 256, so it saturates at 255. The wider forms scale by their largest value: 0.5 * 32767 =
  // 16383.5 is cut to 16383, and -0.5 to -16383. The value 2147462143 needs more than float
  // precision, since a float product would round to 2147462144.
  const Case cases[] = {
      {-1.0f, 0, -32767, -2147483647},
      {0.0f, 128, 0, 0},
      {1.0f, 255, 32767, 2147483647},
      {0.99999f, 255, 32766, 2147462143},
      {0.5f, 192, 16383, 1073741823},
      {-0.5f, 64, -16383, -1073741823},
      // Out of range (callers clip first): saturated rather than wrapped.
      {1.5f, 255, 32767, 2147483647},
      {-2.0f, 0, -32768, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    ZBuffer b(1, "b");
    b.GetData()[0] = c.sample;
    // No case expects 1, so an export that writes nothing fails the comparison.
    uint8_t u8 = 1;
    int16_t i16 = 1;
    int32_t i32 = 1;
    b.ExportUInt8(&u8, 1, 0, 1);
    b.ExportInt16(&i16, 1, 0, 1);
    b.ExportInt32(&i32, 1, 0, 1);
    EXPECT_EQ(u8, c.u8);
    EXPECT_EQ(i16, c.i16);
    EXPECT_EQ(i32, c.i32);
  }
}

TEST(ZBufferIntegers, ImportsScaleToFullScale) {
  ZBuffer b(2, "b");
  // Bytes are divided by 128, so 0x80 gives exactly -1 and 0x7F gives 127 / 128 = 0.9921875. The
  // wider types are divided by their largest value instead, which puts the most negative 16-bit
  // input slightly below -1.
  const int8_t bytes[] = {int8_t(0x80), 0x7F};
  b.ImportInt8(bytes, 1, 0, 2);
  EXPECT_EQ(Samples(b), (std::vector<float>{-1.0f, 0.9921875f}));
  const int16_t shorts[] = {32767, -32768};
  b.ImportInt16(shorts, 1, 0, 2);
  EXPECT_EQ(Samples(b), (std::vector<float>{1.0f, -32768.0f / 32767.0f}));
  const int32_t ints[] = {2147483647, std::numeric_limits<int32_t>::min()};
  b.ImportInt32(ints, 1, 0, 2);
  EXPECT_EQ(Samples(b), (std::vector<float>{1.0f, float(-2147483648.0 / 2147483647.0)}));
}

TEST(ZBufferIntegers, StrideAndOffsetSelectOneChannelOfInterleavedFrames) {
  const int16_t stereo[] = {100, -1, 200, -2, 300, -3};
  ZBuffer b(3, "b");
  // The arguments after the data are stride, offset and count, so sample i comes from index 1 + 2
  // * i: entries 1, 3 and 5.
  b.ImportInt16(stereo, 2, 1, 3);
  EXPECT_EQ(Samples(b), (std::vector<float>{-1.0f / 32767, -2.0f / 32767, -3.0f / 32767}));
  int16_t out[6] = {7, 7, 7, 7, 7, 7};
  // The export writes entries 0, 2 and 4 only; the 7s between them stand for another channel that
  // must not be overwritten.
  b.ExportInt16(out, 2, 0, 3);
  EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{-1, 7, -2, 7, -3, 7}));
}

TEST(ZBufferIntegers, Int8ImportOfMoreThanTheLengthReadsNothing) {
  ZBuffer b(2, "b");
  Fill(b, {0.5f, 0.25f});
  const int8_t bytes[] = {1, 2, 3};
  // A count of 3 against a length of 2 is refused as a whole; the two samples that would fit are
  // not imported either.
  EXPECT_EQ(Raised([&] { b.ImportInt8(bytes, 1, 0, 3); }), "-1 Trying to load a Zbuffer with too much data.");
  EXPECT_EQ(Samples(b), (std::vector<float>{0.5f, 0.25f}));
}

// --- XML ---

TEST(ZBufferXML, WritesEverySampleAsItsBitPatternInEightHexDigits) {
  ZBuffer b(2, "x");
  b.SetSampleRate(44100.0f);
  Fill(b, {1.0f, -0.5f});
  ElementPtr xml = b.ToXML();
  EXPECT_STREQ(xml->GetName(), "buffer");
  EXPECT_STREQ(xml->GetAttribute("name"), "x");
  EXPECT_STREQ(xml->GetAttribute("length"), "2");
  EXPECT_STREQ(xml->GetAttribute("samplerate"), "44100");
  ElementPtr data = xml->GetNamedChild("data", 0);
  ASSERT_TRUE(data);
  // Each sample takes eight digits, highest first and with no separator: 1.0 is 3f800000 and -0.5
  // is bf000000. The reader depends on this fixed width to find where a sample begins.
  EXPECT_STREQ(data->GetAttribute("values"), "3f800000bf000000");
  EXPECT_EQ(Written(xml),
            "<buffer name=\"x\" length=\"2\" samplerate=\"44100\">\n"
            "<data values=\"3f800000bf000000\">\n</data>\n</buffer>\n");
}

TEST(ZBufferXML, RestoresBitForBitFromTheElementAndFromItsText) {
  // These values include ones that a decimal form could easily alter: the sign of zero, the
  // smallest denormal and the payload of a NaN.
  const std::vector<uint32_t> patterns = {Bits(1.0f), Bits(-0.5f), Bits(-0.0f), 0x00000001u /* denormal */,
                                          0x7FC12345u /* NaN with payload */, Bits(INFINITY), 0xDEADBEEFu};
  ZBuffer saved(uint32_t(patterns.size()), "saved");
  saved.SetSampleRate(48000.0f);
  for (size_t i = 0; i < patterns.size(); ++i) saved.GetData()[i] = FromBits(patterns[i]);
  // The first pass restores from the element in memory, the second from its written and parsed
  // text, so a failure in the second alone points to writing or parsing.
  for (bool reparse : {false, true}) {
    SCOPED_TRACE(reparse ? "from text" : "from element");
    ElementPtr xml = reparse ? ParseBuffer(Written(saved.ToXML())) : saved.ToXML();
    ZBuffer restored(uint32_t(patterns.size()), "other");
    restored.FromXML(xml, false);
    EXPECT_STREQ(restored.GetName(), "saved");
    EXPECT_EQ(restored.GetSampleRate(), 48000.0f);
    for (size_t i = 0; i < patterns.size(); ++i) EXPECT_EQ(Bits(restored.GetData()[i]), patterns[i]) << i;
  }
}

TEST(ZBufferXML, ADifferentLengthResizesOnlyWhenAllowed) {
  ZBuffer stored(3, "stored");
  Fill(stored, {1, 2, 3});
  ElementPtr xml = stored.ToXML();

  ZBuffer fixed(2, "fixed");
  Fill(fixed, {7, 8});
  // The lengths are 3 and 2, and without leave to resize the restore must fail before it touches
  // samples or name.
  EXPECT_EQ(Raised([&] { fixed.FromXML(xml, false); }), kRestoreSizeError);
  EXPECT_EQ(Samples(fixed), (std::vector<float>{7, 8}));
  EXPECT_STREQ(fixed.GetName(), "fixed");

  // The same buffer is used again, which also shows that the refused restore left it usable.
  fixed.FromXML(xml, true);
  EXPECT_EQ(fixed.GetLength(), 3u);
  EXPECT_EQ(Samples(fixed), (std::vector<float>{1, 2, 3}));
  EXPECT_STREQ(fixed.GetName(), "stored");
}

TEST(ZBufferXML, WithoutDataOnlyLengthNameAndRateChangeAndNewSamplesAreSilent) {
  ElementPtr xml = ParseBuffer("<buffer name=\"bare\" length=\"3\" samplerate=\"96000\">\n</buffer>\n");
  ZBuffer b(3, "b");
  Fill(b, {1, 2, 3});
  // The stated length equals the buffer's own, so missing data is accepted and only the name and
  // rate change.
  b.FromXML(xml, false);
  EXPECT_EQ(Samples(b), (std::vector<float>{1, 2, 3}));
  EXPECT_STREQ(b.GetName(), "bare");
  EXPECT_EQ(b.GetSampleRate(), 96000.0f);

  // A new length needs data for every sample (see AStatedLengthBeyondTheDataRaisesBeforeAllocating).
  ZBuffer grown(1, "grown");
  // Going from 1 sample to 3 is a change of length, and that is refused when the element has no
  // data to fill it.
  EXPECT_EQ(Raised([&] { grown.FromXML(xml, true); }), "-1 Buffer XML states 3 samples but holds data for 0.");
  EXPECT_EQ(grown.GetLength(), 1u);
}

// Mended: a resizable restore used to allocate and clear whatever the stated length said (16 GB
// for 2^32 - 4) before reading a sample. A new length is now refused unless the data holds that
// many samples, and nothing is allocated or changed.
TEST(ZBufferXML, AStatedLengthBeyondTheDataRaisesBeforeAllocating) {
  // 4294967292 is the largest length whose rounded capacity does not wrap, so only the count of
  // stored samples can refuse it. That count is one per eight digits, or one per indexed attribute
  // in the older form. The last row gets the size error although its data is short as well, so the
  // capacity is checked first.
  const struct {
    const char* xml;
    const char* error;
  } rows[] = {
      {"<buffer name=\"h\" length=\"4294967292\">\n<data values=\"3f800000\">\n</data>\n</buffer>\n",
       "-1 Buffer XML states 4294967292 samples but holds data for 1."},
      {"<buffer name=\"o\" length=\"4294967292\">\n<data i0=\"1\" i1=\"2\">\n</data>\n</buffer>\n",
       "-1 Buffer XML states 4294967292 samples but holds data for 2."},
      {"<buffer name=\"n\" length=\"4294967292\">\n</buffer>\n",
       "-1 Buffer XML states 4294967292 samples but holds data for 0."},
      {"<buffer name=\"s\" length=\"3\">\n<data values=\"3f8000003f800000\">\n</data>\n</buffer>\n",
       "-1 Buffer XML states 3 samples but holds data for 2."},
      // 2^32 - 1 rounds to no capacity at all.
      {"<buffer name=\"m\" length=\"4294967295\">\n<data values=\"3f800000\">\n</data>\n</buffer>\n",
       "-1 Error Trying to create a buffer of improper size."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.xml);
    ZBuffer b(1, "b");
    b.GetData()[0] = 0.5f;
    // Resizing is allowed here, so the refusal comes from the stated length and not from a
    // mismatch with the buffer.
    EXPECT_EQ(Raised([&] { b.FromXML(ParseBuffer(row.xml), true); }), row.error);
    EXPECT_EQ(b.GetLength(), 1u);
    EXPECT_EQ(b.GetData()[0], 0.5f);
    EXPECT_STREQ(b.GetName(), "b");
  }
}

// The older form used to look each sample's attribute up from the start of the tag, a cost that
// grew with the square of the length. It is now read in one pass; the first attribute of a name
// counts, and names that are no sample index are passed over.
TEST(ZBufferXML, TheOlderFormIsReadInOnePass) {
  const uint32_t n = 100000;
  std::string xml = "<buffer name=\"old\" length=\"" + std::to_string(n) + "\">\n<data";
  // The attributes run from the highest index down to 0, so the reader has to place each value by
  // the number in its name and not by its position. Testing k before the decrement ends the
  // unsigned loop at 0 without wrapping.
  for (uint32_t k = n; k-- > 0;) xml += " i" + std::to_string(k) + "=\"" + std::to_string(k % 7) + "\"";
  // The second i5 would turn sample 5 from 5 into 9 if the last attribute of a name counted.
  xml += " i5=\"9\" i01=\"9\" ix=\"9\" i=\"9\">\n</data>\n</buffer>\n";
  ZBuffer b(1, "b");
  b.FromXML(ParseBuffer(xml), true);
  // A wrong length has to stop the test here, because the loop below reads n samples.
  ASSERT_EQ(b.GetLength(), n);
  for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(b.GetData()[k], float(k % 7)) << k;
}

TEST(ZBufferXML, WithoutALengthAttributeTheRestoreFailsAndChangesNothing) {
  ElementPtr xml = ParseBuffer("<buffer name=\"n\" samplerate=\"1\">\n<data values=\"3f800000\">\n</data>\n</buffer>\n");
  ZBuffer b(1, "b");
  b.GetData()[0] = 0.5f;
  // A missing length behaves as a length of 0: it differs from the buffer's 1 when resizing is
  // off, and when resizing is on it is refused as an improper size.
  EXPECT_EQ(Raised([&] { b.FromXML(xml, false); }), kRestoreSizeError);
  EXPECT_EQ(Raised([&] { b.FromXML(xml, true); }), kSizeError);
  EXPECT_EQ(b.GetLength(), 1u);
  EXPECT_EQ(b.GetData()[0], 0.5f);
  EXPECT_STREQ(b.GetName(), "b");
  EXPECT_EQ(b.GetSampleRate(), 0.0f);
}

TEST(ZBufferXML, TheOlderFormReadsOneAttributePerSampleAndMissingOnesAsZero) {
  ElementPtr xml = ParseBuffer(
      "<buffer name=\"old\" length=\"2\" samplerate=\"44100\">\n<data i0=\"0.5\">\n</data>\n</buffer>\n");
  ZBuffer b(2, "b");
  Fill(b, {9, 9});
  b.FromXML(xml, false);
  // The absent i1 overwrites the old 9 with 0. Hex data that runs short behaves differently and
  // leaves the samples it does not reach alone.
  EXPECT_EQ(Samples(b), (std::vector<float>{0.5f, 0.0f}));
}

// Data shorter than the length used to be read on past the end of its text; now the restore stops
// there and the samples it does not reach keep their values.
TEST(ZBufferXML, ShortDataRestoresWhatItHoldsAndLeavesTheRest) {
  ZBuffer b(3, "b");
  Fill(b, {7, 8, 9});
  b.FromXML(Fixture("buffer_short_data.xml"), false);
  EXPECT_EQ(Samples(b), (std::vector<float>{1, 2, 9}));
  EXPECT_EQ(b.GetSampleRate(), 48000.0f);

  // A partial group of digits at the end restores nothing.
  b.FromXML(ParseBuffer("<buffer name=\"p\" length=\"3\">\n<data values=\"400000004040\">\n</data>\n</buffer>\n"),
            false);
  // The twelve digits hold one whole group, 40000000 or 2.0, and four left over. Only sample 0 is
  // written; the 2 and 9 after it remain from the previous restore.
  EXPECT_EQ(Samples(b), (std::vector<float>{2, 2, 9}));
}

// A character that is not a hexadecimal digit used to be read as part of a number; now it is a
// restore error and the buffer keeps its length, name, rate and samples.
TEST(ZBufferXML, ANonHexDigitIsARestoreErrorThatChangesNothing) {
  ZBuffer b(2, "b");
  b.SetSampleRate(8000.0f);
  Fill(b, {0.25f, 0.75f});
  // Name, rate and samples all keep their values, so the digits must be checked before any of them
  // is assigned.
  EXPECT_EQ(Raised([&] { b.FromXML(Fixture("buffer_not_hex.xml"), false); }),
            "-1 Buffer data holds a character that is not a hexadecimal digit.");
  EXPECT_EQ(Samples(b), (std::vector<float>{0.25f, 0.75f}));
  EXPECT_STREQ(b.GetName(), "b");
  EXPECT_EQ(b.GetSampleRate(), 8000.0f);

  ZBuffer resizable(1, "r");
  // Only the fact that an error is raised matters here, not which check raises it.
  EXPECT_NE(Raised([&] { resizable.FromXML(Fixture("buffer_not_hex.xml"), true); }), "no exception");
  EXPECT_EQ(resizable.GetLength(), 1u);
}

TEST(ZBufferXML, TheLongestBufferTheReaderKeepsWholeRoundTripsThroughText) {
  ZBuffer saved(ZBuffer::kMaxXMLLength, "long");
  // The patterns start at that of 0.5 and rise by 977 per sample, staying below that of 1.0. All
  // samples are thus finite and different, and a lost or shifted group of digits shows up.
  for (uint32_t i = 0; i < saved.GetLength(); ++i) saved.GetData()[i] = FromBits(0x3F000000u + i * 977u);
  ZBuffer restored(ZBuffer::kMaxXMLLength, "long");
  restored.FromXML(ParseBuffer(Written(saved.ToXML())), false);
  // Comparing the raw bytes demands the exact bit patterns back, with no rounding allowed.
  EXPECT_EQ(std::memcmp(saved.GetData(), restored.GetData(), saved.GetLength() * sizeof(float)), 0);
}

// A buffer too long for the reader's 39,999-character value limit used to be saved whole and
// restored cut short without a word; now saving it is refused, and a stored one whose data the
// reader cut is a restore error rather than a partial restore.
TEST(ZBufferXML, ABufferTooLongForTheXMLValueLimitIsRefusedOnSaveAndOnRestore) {
  // At eight digits a sample, 4999 samples take 39,992 characters and fit under the limit, while
  // 5000 take 40,000 and do not.
  ZBuffer tooLong(ZBuffer::kMaxXMLLength + 1, "long");
  EXPECT_EQ(Raised([&] { tooLong.ToXML(); }),
            "-1 Buffer of 5000 samples is too long to save as XML (at most 4999 samples).");

  // The letter a is a valid hex digit and the stated length matches the buffer, so neither the
  // digit check nor the size check can be what refuses this text.
  const std::string stored = "<buffer name=\"long\" length=\"5000\" samplerate=\"44100\">\n<data values=\"" +
                             std::string(8 * 5000, 'a') + "\">\n</data>\n</buffer>\n";
  ZBuffer b(5000, "b");
  EXPECT_EQ(Raised([&] { b.FromXML(ParseBuffer(stored), false); }),
            "-1 Buffer data was cut by the XML reader: the buffer is too long to restore.");
  // The buffer is still all zeros as created, so not even the groups that survived the cut were
  // stored.
  for (uint32_t i = 0; i < b.GetLength(); ++i) ASSERT_EQ(b.GetData()[i], 0.0f);
}

}  // namespace
