/*
 * Encodes mono float samples as a Vorbis stream and writes it to disk page by page. Data passes
 * from the sample vector through the encoder's analysis buffer, blocks and packets into Ogg pages,
 * which a small helper writes out. The three header packets must enter the stream before the audio
 * does, and the encoder must be told that the input has ended before the last page can appear.
 */
#include "OggWriter.h"

#include <algorithm>
#include <cstdio>
#include <vorbis/vorbisenc.h>

namespace soundgen {

namespace {

// The stream's quality, from -0.1 to 1.0; 0.4 is clean for effects and short songs.
constexpr float kQuality = 0.4f;
constexpr int kChunk = 4096;

bool writePage(std::FILE* file, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file) ==
               static_cast<std::size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file) ==
               static_cast<std::size_t>(page.body_len);
}

} // namespace

bool writeOgg(const std::string& path, const std::vector<float>& samples, int rate) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return false;
    }

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, kQuality) != 0) {
        std::fprintf(stderr, "soundgen: the encoder refuses %d Hz\n", rate);
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "soundgen");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the files the same from build to build.
    ogg_stream_init(&stream, 0x5A656C);

    bool ok = true;
    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing pushes the headers out even when they don't fill a page, so the audio starts on a
    // fresh page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0) {
        ok = ok && writePage(file, page);
    }

    std::size_t written = 0;
    bool ended = false;
    // With 10000 samples the passes submit 4096, 4096 and 1808, then 0 to mark the end. An empty
    // vector goes straight to the 0.
    while (!ended) {
        const std::size_t count = std::min<std::size_t>(kChunk, samples.size() - written);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i) {
                buffer[0][i] = samples[written + i];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            written += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0); // end of stream
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    // After a failed write ok stays false and nothing more is written, but the
                    // loop still drains the encoder to its end.
                    ok = ok && writePage(file, page);
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // fclose stands first in the expression so that the file is closed even after an earlier
    // failure. It also reports buffered data that couldn't be written.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
    }
    return ok;
}

} // namespace soundgen
