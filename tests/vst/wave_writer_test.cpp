#include "tools/testhost/wave_reader.h"
#include "tools/testhost/wave_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "tests/support/temp_folder.h"

namespace wave_writer_test {

namespace {

std::vector<uint8_t> bytes_of(std::initializer_list<const char*> ids_and_hex) {
    // Each item is either a chunk id or hex digits.
    std::vector<uint8_t> out;
    for (const char* item : ids_and_hex) {
        const std::string text = item;
        if (text == "RIFF" || text == "WAVE" || text == "fmt " || text == "fact" || text == "data") {
            out.insert(out.end(), text.begin(), text.end());
            continue;
        }
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        }
    }
    return out;
}

}  // namespace

TEST(WaveWriter, Pcm16GoldenFile) {
    const WaveChannels channels = {{0.0f, 1.0f}, {-1.0f, 0.5f}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(wave_file_bytes(channels, 44100, WaveFormat::Pcm16, bytes, error)) << error;
    const std::vector<uint8_t> golden = bytes_of({"RIFF", "2c000000", "WAVE", "fmt ", "10000000", "0100", "0200",
                                                  "44ac0000", "10b10200", "0400", "1000", "data", "08000000",
                                                  "0000", "0180", "ff7f", "0040"});
    EXPECT_EQ(bytes, golden);
}

TEST(WaveWriter, FloatGoldenFile) {
    const WaveChannels channels = {{0.25f}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(wave_file_bytes(channels, 48000, WaveFormat::Float32, bytes, error)) << error;
    const std::vector<uint8_t> golden =
        bytes_of({"RIFF", "36000000", "WAVE", "fmt ", "12000000", "0300", "0100", "80bb0000", "00ee0200", "0400",
                  "2000", "0000", "fact", "04000000", "01000000", "data", "04000000", "0000803e"});
    EXPECT_EQ(bytes, golden);
}

TEST(WaveWriter, SampleConversion) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int16_t out;
    } cases[] = {{0.0f, 0},      {1.0f, 32767},   {-1.0f, -32767}, {1.5f, 32767},
                 {-2.0f, -32767}, {0.5f, 16384},  {-0.5f, -16384}, {1e-6f, 0},
                 {inf, 32767},   {-inf, -32767}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(float_to_pcm16(c.in), c.out) << c.in;
}

TEST(WaveWriter, RefusesBadInput) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(wave_file_bytes({}, 44100, WaveFormat::Pcm16, bytes, error));
    EXPECT_NE(error.find("channels"), std::string::npos);
    EXPECT_FALSE(wave_file_bytes({{0.0f}, {0.0f, 0.0f}}, 44100, WaveFormat::Pcm16, bytes, error));
    EXPECT_EQ(error, "channels of different lengths");
    EXPECT_FALSE(wave_file_bytes({{0.0f}}, 0, WaveFormat::Pcm16, bytes, error));
    EXPECT_TRUE(bytes.empty());
}

TEST(WaveWriter, WritesFileAndReportsUnwritablePath) {
    TempFolder folder;
    const std::string path = folder.file("out.wav");
    std::string error;
    ASSERT_TRUE(write_wave_file(path, {{0.1f, 0.2f, 0.3f}}, 22050, WaveFormat::Pcm16, error)) << error;
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.size(), 44u + 6u);
    EXPECT_FALSE(write_wave_file(folder.file("no/such/folder/out.wav"), {{0.0f}}, 22050, WaveFormat::Pcm16, error));
    EXPECT_NE(error.find("can't create"), std::string::npos);
}

TEST(WaveReader, ReadsWhatTheWriterWrites) {
    const WaveChannels channels = {{0.0f, 0.25f, -0.5f, 1.0f}, {0.125f, -1.0f, 0.75f, 0.0f}};
    for (WaveFormat format : {WaveFormat::Float32, WaveFormat::Pcm16}) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(wave_file_bytes(channels, 48000, format, bytes, error)) << error;
        WaveChannels back;
        int rate = 0;
        ASSERT_TRUE(wave_from_bytes(bytes, back, rate, error)) << error;
        EXPECT_EQ(rate, 48000);
        ASSERT_EQ(back.size(), 2u);
        for (size_t c = 0; c < 2; ++c) {
            ASSERT_EQ(back[c].size(), 4u);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(back[c][i], channels[c][i], format == WaveFormat::Float32 ? 0.0f : 1.0f / 16384) << c << i;
        }
    }
}

TEST(WaveReader, RefusesDamagedFiles) {
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(wave_file_bytes({{0.5f, 0.25f}}, 44100, WaveFormat::Pcm16, good, error));
    std::vector<uint8_t> past_end = good;
    past_end[40] = 0xFF;  // the data chunk claims more than the file holds
    std::vector<uint8_t> eight_bit = good;
    eight_bit[34] = 8;
    const std::vector<uint8_t> cases[] = {{}, std::vector<uint8_t>(good.begin(), good.begin() + 20), past_end,
                                          eight_bit, bytes_of({"RIFF", "04000000", "WAVE"})};
    for (const auto& bytes : cases) {
        WaveChannels back;
        int rate = 0;
        EXPECT_FALSE(wave_from_bytes(bytes, back, rate, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace wave_writer_test
