#include "audio/speaker.hpp"

#include <algorithm>

#include "util/unicode.hpp"

namespace quillon {
namespace {

// Another piece is made once less than this much of the utterance is ready ahead of the output
// (a piece takes a few milliseconds to make, so this leaves ample time).
constexpr std::size_t kReadyAhead = kSpeechOutputRate;  // one second

bool ends_sentence(char c) {
  return c == '.' || c == '!' || c == '?' || c == ';' || c == ':';
}

void add_piece(std::vector<std::string>& pieces, std::string_view piece) {
  piece = trim(piece);
  if (!piece.empty()) pieces.emplace_back(piece);
}

// Splits a sentence longer than `max_bytes` at its last ", " or space within the limit.
void add_sentence(std::vector<std::string>& pieces, std::string_view sentence,
                  std::size_t max_bytes) {
  sentence = trim(sentence);
  while (sentence.size() > max_bytes) {
    const std::string_view head = sentence.substr(0, max_bytes);
    std::size_t cut = head.rfind(", ");
    if (cut != std::string_view::npos) {
      cut += 1;  // the comma stays with its clause
    } else {
      cut = head.rfind(' ');
    }
    if (cut == std::string_view::npos || cut == 0) {
      cut = max_bytes;
      // Back to the start of the character the limit falls in.
      while (cut > 0 && (static_cast<unsigned char>(sentence[cut]) & 0xC0) == 0x80) --cut;
      if (cut == 0) cut = max_bytes;
    }
    add_piece(pieces, sentence.substr(0, cut));
    sentence = trim(sentence.substr(cut));
  }
  add_piece(pieces, sentence);
}

}  // namespace

std::vector<std::string> utterance_pieces(std::string_view text, std::size_t max_bytes) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool line_end = text[i] == '\n';
    const bool sentence_end = ends_sentence(text[i]) && i + 1 < text.size() &&
                              (text[i + 1] == ' ' || text[i + 1] == '\n' || text[i + 1] == '\t');
    if (!line_end && !sentence_end) continue;
    add_sentence(pieces, text.substr(start, i + 1 - start), max_bytes);
    start = i + 1;
  }
  add_sentence(pieces, text.substr(start), max_bytes);
  return pieces;
}

Speaker::Speaker(std::unique_ptr<SpeechVoice> voice, SoundOutput& output)
    : voice_(std::move(voice)), output_(output) {}

void Speaker::say(std::string_view text) {
  stop();
  for (std::string& piece : utterance_pieces(text)) pieces_.push_back(std::move(piece));
  // The first piece at once: the reader hears it within a frame of the key.
  if (!pieces_.empty()) make_next_piece();
  hand_over();
}

void Speaker::stop() {
  output_.cut_speech();
  pieces_.clear();
  ready_.clear();
  handed_ = 0;
  position_ = 0;
  previous_ = 0;
}

bool Speaker::speaking() const {
  return !pieces_.empty() || handed_ < ready_.size() || output_.speech_queued() > 0;
}

void Speaker::update() {
  hand_over();
  if (!pieces_.empty() && ready_.size() - handed_ + output_.speech_queued() < kReadyAhead) {
    make_next_piece();
    hand_over();
  }
}

void Speaker::make_next_piece() {
  synthesised_.clear();
  voice_->synthesise(pieces_.front(), synthesised_);
  pieces_.pop_front();
  // What was handed over is dropped first, so the buffer holds only what is still to go.
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(handed_));
  handed_ = 0;
  // Linear interpolation from the voice's rate to the output's.
  const double step = static_cast<double>(voice_->sample_rate()) / kSpeechOutputRate;
  for (const float sample : synthesised_) {
    while (position_ < 1.0) {
      ready_.push_back(kSpeechGain *
                       (previous_ + (sample - previous_) * static_cast<float>(position_)));
      position_ += step;
    }
    position_ -= 1.0;
    previous_ = sample;
  }
}

void Speaker::hand_over() {
  if (handed_ >= ready_.size()) return;
  handed_ += output_.queue_speech(std::span<const float>(ready_).subspan(handed_));
}

}  // namespace quillon
