#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.h"

namespace platform::term {
namespace {

constexpr char kEsc = '\x1b';

// Every escape sequence that is a key, in its plain form (ESC left out). The
// modified forms (CSI 1;5A, CSI 5;2~, rxvt's $ ^ @ endings, SS3 with a
// modifier) are brought to these forms before the look-up.
struct Sequence {
  std::string_view bytes;
  std::uint8_t scan;
};
constexpr std::array kSequences = std::to_array<Sequence>({
    // arrows: CSI (xterm, VT normal mode), SS3 (application mode), rxvt's
    // shifted (CSI a..d) and control (SS3 a..d) forms
    {"[A", scan::kUp}, {"OA", scan::kUp}, {"[a", scan::kUp}, {"Oa", scan::kUp},
    {"[B", scan::kDown}, {"OB", scan::kDown}, {"[b", scan::kDown}, {"Ob", scan::kDown},
    {"[C", scan::kRight}, {"OC", scan::kRight}, {"[c", scan::kRight}, {"Oc", scan::kRight},
    {"[D", scan::kLeft}, {"OD", scan::kLeft}, {"[d", scan::kLeft}, {"Od", scan::kLeft},
    // the editing keys: xterm letters, VT220 numbers, rxvt's 7 and 8
    {"[H", scan::kHome}, {"OH", scan::kHome}, {"[1~", scan::kHome}, {"[7~", scan::kHome},
    {"[F", scan::kEnd}, {"OF", scan::kEnd}, {"[4~", scan::kEnd}, {"[8~", scan::kEnd},
    {"[2~", scan::kIns}, {"[3~", scan::kDel},
    {"[5~", scan::kPgUp}, {"[6~", scan::kPgDn},
    // F1-F4: xterm SS3, VT220 numbers, the Linux console, xterm's CSI form
    {"OP", scan::kF1}, {"[11~", scan::kF1}, {"[[A", scan::kF1}, {"[P", scan::kF1},
    {"OQ", scan::kF1 + 1}, {"[12~", scan::kF1 + 1}, {"[[B", scan::kF1 + 1}, {"[Q", scan::kF1 + 1},
    {"OR", scan::kF1 + 2}, {"[13~", scan::kF1 + 2}, {"[[C", scan::kF1 + 2}, {"[R", scan::kF1 + 2},
    {"OS", scan::kF1 + 3}, {"[14~", scan::kF1 + 3}, {"[[D", scan::kF1 + 3}, {"[S", scan::kF1 + 3},
    {"[15~", scan::kF1 + 4}, {"[[E", scan::kF1 + 4},
    {"[17~", scan::kF1 + 5}, {"[18~", scan::kF1 + 6}, {"[19~", scan::kF1 + 7},
    {"[20~", scan::kF1 + 8}, {"[21~", scan::kF10},
    {"[23~", scan::kF11}, {"[24~", scan::kF12},
});

// A CSI or SS3 sequence in its plain form: the modifier parameter dropped and
// rxvt's modifier endings turned into '~'.
std::string Plain(std::string_view seq) {
  // seq is "[" or "O", then parameters, then the final byte.
  char intro = seq.front();
  char final_byte = seq.back();
  std::string_view params = seq.substr(1, seq.size() - 2);
  if (intro == 'O') {
    // SS3 with a modifier digit before the final byte (ESC O 5 P).
    return std::string{'O', final_byte};
  }
  if (final_byte == '$' || final_byte == '^' || final_byte == '@') final_byte = '~';
  std::string first(params.substr(0, params.find(';')));
  if (params.find(';') != std::string_view::npos && final_byte != '~' && first == "1") first.clear();
  return "[" + first + final_byte;
}

std::optional<std::uint8_t> Lookup(std::string_view seq) {
  for (const auto& entry : kSequences) {
    if (entry.bytes == seq) return entry.scan;
  }
  return std::nullopt;
}

}  // namespace

void KeyDecoder::Reset() {
  state_ = State::kGround;
  sequence_.clear();
  overlong_ = false;
}

std::optional<std::int64_t> KeyDecoder::deadline_ms() const {
  if (state_ == State::kGround || state_ == State::kUtf8) return std::nullopt;
  return started_ms_ + kEscTimeoutMs;
}

void KeyDecoder::Expire(std::int64_t now_ms, std::vector<KeyText>& keys) {
  auto deadline = deadline_ms();
  if (deadline && now_ms >= *deadline) Finish(keys);
}

void KeyDecoder::Finish(std::vector<KeyText>& keys) {
  if (state_ == State::kEscape) keys.push_back(OrdinaryKey(27));
  // An unfinished sequence or character is nothing the keyboard could give.
  Reset();
  utf8_left_ = 0;
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyText>& keys) {
  Expire(now_ms, keys);
  for (char c : bytes) {
    if (c == kEsc) started_ms_ = now_ms;
    Byte(static_cast<std::uint8_t>(c), keys);
  }
}

void KeyDecoder::EndSequence(std::vector<KeyText>& keys) {
  if (!overlong_) {
    if (auto found = Lookup(Plain(std::string_view(sequence_).substr(1)))) keys.push_back(ExtendedKey(*found));
  }
  Reset();
}

void KeyDecoder::Byte(std::uint8_t byte, std::vector<KeyText>& keys) {
  auto keep = [this](std::uint8_t b) {
    if (sequence_.size() < kMaxSequence) {
      sequence_.push_back(static_cast<char>(b));
    } else {
      overlong_ = true;
    }
  };
  if (byte == 0x1B && state_ != State::kGround && state_ != State::kEscape) {
    // An Esc inside a sequence ends what came before it: dropped.
    Reset();
    utf8_left_ = 0;
  }
  switch (state_) {
    case State::kGround:
      Ordinary(byte, keys);
      return;
    case State::kEscape:
      if (byte == '[') {
        keep(byte);
        state_ = State::kCsi;
      } else if (byte == 'O') {
        keep(byte);
        state_ = State::kSs3;
      } else if (byte == 0x1B) {
        // Esc pressed twice: the first one stands alone.
        keys.push_back(OrdinaryKey(27));
      } else if (timed_) {
        // Alt with a key, or a sequence of no key we know: dropped whole.
        Reset();
      } else {
        Reset();
        keys.push_back(OrdinaryKey(27));
        Ordinary(byte, keys);
      }
      return;
    case State::kCsi:
      keep(byte);
      if (byte == '[' && sequence_.size() == 3) {
        state_ = State::kLinuxF;
      } else if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') {
        EndSequence(keys);
      } else if (byte < 0x20 || byte > 0x7E) {
        Reset();  // no sequence holds this byte
      }
      return;
    case State::kSs3:
      keep(byte);
      if (byte >= 0x40 && byte <= 0x7E) {
        EndSequence(keys);
      } else if (!((byte >= '0' && byte <= '9') || byte == ';')) {
        Reset();
      }
      return;
    case State::kLinuxF:
      keep(byte);
      EndSequence(keys);
      return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        // A broken character: dropped, and this byte starts afresh.
        state_ = State::kGround;
        utf8_left_ = 0;
        Ordinary(byte, keys);
        return;
      }
      utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3Fu);
      if (--utf8_left_ == 0) {
        state_ = State::kGround;
        // Overlong forms and surrogates are no characters; what has no code
        // page 437 form is no key of the PC.
        bool valid = utf8_cp_ >= utf8_min_ && utf8_cp_ <= 0x10FFFF && !(utf8_cp_ >= 0xD800 && utf8_cp_ <= 0xDFFF);
        if (auto ch = valid ? UnicodeToCp437(utf8_cp_) : std::nullopt) keys.push_back(OrdinaryKey(*ch));
      }
      return;
  }
}

void KeyDecoder::Ordinary(std::uint8_t byte, std::vector<KeyText>& keys) {
  if (byte == 0x1B) {
    sequence_.assign(1, kEsc);
    state_ = State::kEscape;
  } else if (byte == 0x7F || byte == 0x08) {
    keys.push_back(OrdinaryKey(8));  // Backspace, whichever byte the terminal sends for it
  } else if (byte == 0) {
    keys.push_back(ExtendedKey(3));  // Ctrl-@, as the PC keyboard gives it
  } else if (byte < 0x80) {
    keys.push_back(OrdinaryKey(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8_min_ = utf8_left_ == 3 ? 0x10000 : utf8_left_ == 2 ? 0x800 : 0x80;
    utf8_cp_ = byte & (0x3Fu >> utf8_left_);
  }
  // Any other byte above 127 starts no character: dropped.
}

}  // namespace platform::term
