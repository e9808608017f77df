#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/cp437.h"

namespace platform::term {
namespace {

constexpr char kEsc = '\x1b';

// The modifiers held with a key, as bits of xterm's modifier parameter less
// one; Meta is taken for Alt.
enum Modifier : unsigned { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };
constexpr unsigned kModifierLimit = 16;  // xterm's parameter goes no higher

// The scan codes the PC keyboard gives for one extended key alone and with
// each modifier; 0 where it gives nothing. With several modifiers held Alt
// wins over Ctrl and Ctrl over Shift, as the keyboard BIOS takes them.
struct PcKey {
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

constexpr PcKey FunctionKey(int n) {  // F1..F10
  return {static_cast<std::uint8_t>(scan::kF1 + n - 1), static_cast<std::uint8_t>(scan::kShiftF1 + n - 1),
          static_cast<std::uint8_t>(scan::kCtrlF1 + n - 1), static_cast<std::uint8_t>(scan::kAltF1 + n - 1)};
}

// Shift with an arrow or an editing key gives the plain key.
constexpr PcKey kUp{scan::kUp, scan::kUp, 141, 152};
constexpr PcKey kDown{scan::kDown, scan::kDown, 145, 160};
constexpr PcKey kLeft{scan::kLeft, scan::kLeft, 115, 155};
constexpr PcKey kRight{scan::kRight, scan::kRight, 116, 157};
constexpr PcKey kHome{scan::kHome, scan::kHome, 119, 151};
constexpr PcKey kEnd{scan::kEnd, scan::kEnd, 117, 159};
constexpr PcKey kPgUp{scan::kPgUp, scan::kPgUp, 132, 153};
constexpr PcKey kPgDn{scan::kPgDn, scan::kPgDn, 118, 161};
constexpr PcKey kIns{scan::kIns, scan::kIns, 146, 162};
constexpr PcKey kDel{scan::kDel, scan::kDel, 147, 163};
constexpr PcKey kF11{scan::kF11, 135, 137, 139};
constexpr PcKey kF12{scan::kF12, 136, 138, 140};
// CSI Z is Tab with Shift held; the terminal sends nothing else for Tab.
constexpr PcKey kBackTab{scan::kShiftTab, scan::kShiftTab, 148, 165};

// Every escape sequence that is a key, in its plain form (ESC left out), with
// the modifiers the form itself stands for. The modifier parameter (CSI 1;5A,
// CSI 5;2~, SS3 5P) and rxvt's $ ^ @ endings are taken off before the look-up.
struct Sequence {
  std::string_view bytes;
  PcKey key;
  unsigned modifiers = 0;
};
// clang-format off
constexpr std::array kSequences = std::to_array<Sequence>({
    // arrows: CSI (xterm, VT normal mode), SS3 (application mode), rxvt's
    // shifted (CSI a..d) and control (SS3 a..d) forms
    {"[A", kUp}, {"OA", kUp}, {"[a", kUp, kShift}, {"Oa", kUp, kCtrl},
    {"[B", kDown}, {"OB", kDown}, {"[b", kDown, kShift}, {"Ob", kDown, kCtrl},
    {"[C", kRight}, {"OC", kRight}, {"[c", kRight, kShift}, {"Oc", kRight, kCtrl},
    {"[D", kLeft}, {"OD", kLeft}, {"[d", kLeft, kShift}, {"Od", kLeft, kCtrl},
    // the editing keys: xterm letters, VT220 numbers, rxvt's 7 and 8
    {"[H", kHome}, {"OH", kHome}, {"[1~", kHome}, {"[7~", kHome},
    {"[F", kEnd}, {"OF", kEnd}, {"[4~", kEnd}, {"[8~", kEnd},
    {"[2~", kIns}, {"[3~", kDel},
    {"[5~", kPgUp}, {"[6~", kPgDn},
    {"[Z", kBackTab, kShift},
    // F1-F4: xterm SS3, VT220 numbers, the Linux console, xterm's CSI form
    {"OP", FunctionKey(1)}, {"[11~", FunctionKey(1)}, {"[[A", FunctionKey(1)}, {"[P", FunctionKey(1)},
    {"OQ", FunctionKey(2)}, {"[12~", FunctionKey(2)}, {"[[B", FunctionKey(2)}, {"[Q", FunctionKey(2)},
    {"OR", FunctionKey(3)}, {"[13~", FunctionKey(3)}, {"[[C", FunctionKey(3)}, {"[R", FunctionKey(3)},
    {"OS", FunctionKey(4)}, {"[14~", FunctionKey(4)}, {"[[D", FunctionKey(4)}, {"[S", FunctionKey(4)},
    {"[15~", FunctionKey(5)}, {"[[E", FunctionKey(5)},
    {"[17~", FunctionKey(6)}, {"[18~", FunctionKey(7)}, {"[19~", FunctionKey(8)},
    {"[20~", FunctionKey(9)}, {"[21~", FunctionKey(10)},
    {"[23~", kF11}, {"[24~", kF12},
});
// clang-format on

// rxvt's endings of the VT220 number forms, and what each stands for.
struct RxvtEnding {
  char final_byte;
  unsigned modifiers;
};
// clang-format off
constexpr std::array kRxvtEndings = std::to_array<RxvtEnding>({
    {'$', kShift}, {'^', kCtrl}, {'@', kCtrl | kShift},
});
// clang-format on

std::uint8_t Pick(const PcKey& key, unsigned modifiers) {
  if ((modifiers & (kAlt | kMeta)) != 0) return key.alt;
  if ((modifiers & kCtrl) != 0) return key.ctrl;
  if ((modifiers & kShift) != 0) return key.shift;
  return key.plain;
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A modifier parameter: 1 for none up to 16 for all; 0 for a number that is
// none of them.
unsigned ModifierParameter(std::string_view digits) {
  if (digits.empty() || digits.size() > 2 || !AllDigits(digits)) return 0;
  unsigned value = 0;
  for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value >= 1 && value <= kModifierLimit ? value : 0;
}

// The key of a CSI or SS3 sequence (ESC left out), if it is one the PC has.
std::optional<KeyText> SequenceKey(std::string_view seq) {
  const char intro = seq.front();
  char final_byte = seq.back();
  unsigned modifiers = 0;
  std::string plain;
  if (seq.size() == 3 && seq[1] == '[') {
    plain = seq;  // the Linux console's F1-F5
  } else {
    std::string_view params = seq.substr(1, seq.size() - 2);
    for (const auto& ending : kRxvtEndings) {
      if (intro == '[' && final_byte == ending.final_byte) {
        final_byte = '~';
        modifiers = ending.modifiers;
      }
    }
    // Parameters: the key's number, or none; then the modifier, if any. SS3
    // has no number of its own, so a lone parameter there is the modifier.
    std::string_view number = params.substr(0, params.find(';'));
    std::string_view modifier;
    if (number.size() < params.size()) {
      modifier = params.substr(number.size() + 1);
    } else if (intro == 'O') {
      modifier = number;
      number = {};
    }
    if (!AllDigits(number)) return std::nullopt;
    if (!modifier.empty()) {
      const unsigned parameter = ModifierParameter(modifier);
      if (parameter == 0) return std::nullopt;
      modifiers |= parameter - 1;
      // xterm puts 1 in front of a modifier on a key that has no number.
      if (final_byte != '~' && number == "1") number = {};
    }
    plain = std::string(1, intro) + std::string(number) + final_byte;
  }
  for (const auto& entry : kSequences) {
    if (entry.bytes != plain) continue;
    const std::uint8_t code = Pick(entry.key, modifiers | entry.modifiers);
    if (code == 0) return std::nullopt;
    return ExtendedKey(code);
  }
  return std::nullopt;
}

// Alt with a key of the main block: the PC gives character 0 and the key's
// scan code, the same with Shift or Ctrl held too. Each row is keys with
// consecutive codes, in the US layout the codes were made for; what a
// terminal sends with Shift held gives the same codes.
struct AltRow {
  std::string_view bytes;
  std::uint8_t first_scan;
};
// clang-format off
constexpr std::array kAltRows = std::to_array<AltRow>({
    {"\b", 14}, {"\x7f", 14}, {"\t", 165}, {"\r", 28},
    {"qwertyuiop[]", 16}, {"QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", 30}, {"ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", 43}, {"|ZXCVBNM<>?", 43},
    {"1234567890-=", 120}, {"!@#$%^&*()_+", 120},
});
// clang-format on

constexpr std::array<std::uint8_t, 128> MakeAltScans() {
  std::array<std::uint8_t, 128> scans{};
  for (const auto& row : kAltRows) {
    for (std::size_t i = 0; i < row.bytes.size(); ++i) {
      scans[static_cast<std::size_t>(row.bytes[i])] = static_cast<std::uint8_t>(row.first_scan + i);
    }
  }
  // Ctrl and Alt with a letter is Alt with the letter, but the control bytes
  // that are keys of their own (Backspace, Tab, Enter) keep their row above.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    auto control = static_cast<std::size_t>(letter & 0x1F);
    if (scans[control] == 0) scans[control] = scans[static_cast<std::size_t>(letter)];
  }
  return scans;
}
constexpr std::array<std::uint8_t, 128> kAltScans = MakeAltScans();

// The key Alt with the key of this byte gives on the PC, if any.
std::optional<KeyText> AltKey(std::uint8_t byte) {
  // The keyboard keeps the space character for Alt with the space bar.
  if (byte == ' ') return OrdinaryKey(' ');
  if (byte >= kAltScans.size() || kAltScans[byte] == 0) return std::nullopt;
  return ExtendedKey(kAltScans[byte]);
}

// Bytes of code page 437 that are keys with a meaning (Ctrl-C, Backspace,
// Tab, Enter, Esc): a typed or pasted glyph of one is not that key.
constexpr std::array<std::uint8_t, 5> kKeyBytes = {3, 8, 9, 13, 27};

bool IsKeyByte(std::uint8_t ch) {
  return std::find(kKeyBytes.begin(), kKeyBytes.end(), ch) != kKeyBytes.end();
}

}  // namespace

void KeyDecoder::Reset() {
  state_ = State::kGround;
  sequence_.clear();
  overlong_ = false;
  esc_ended_read_ = false;
  esc_twice_ = false;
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
  switch (state_) {
    case State::kEscape: keys.push_back(esc_twice_ ? ExtendedKey(scan::kAltEsc) : OrdinaryKey(27)); break;
    case State::kCsi:
    case State::kSs3:
      if (timed_ && !esc_ended_read_ && sequence_.size() == 2) {
        // Esc with [ or O in one read and nothing after: Alt with that key.
        if (auto key = AltKey(static_cast<std::uint8_t>(sequence_[1]))) keys.push_back(*key);
        break;
      }
      Abandon(keys);
      break;
    case State::kLinuxF: Abandon(keys); break;
    case State::kGround:
    case State::kUtf8:
      // An unfinished character is nothing the keyboard could give.
      break;
  }
  Reset();
  utf8_left_ = 0;
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyText>& keys) {
  Expire(now_ms, keys);
  if (timed_ && state_ == State::kEscape && !bytes.empty()) esc_ended_read_ = true;
  for (char c : bytes) {
    if (c == kEsc) started_ms_ = now_ms;
    Byte(static_cast<std::uint8_t>(c), keys);
  }
}

void KeyDecoder::EndSequence(std::vector<KeyText>& keys) {
  // "Terminal OK" and "terminal not OK" both answer a status request.
  if (sequence_ == "\x1b[0n" || sequence_ == "\x1b[3n") {
    ++status_reports_;
    Reset();
    return;
  }
  if (!overlong_) {
    if (auto key = SequenceKey(std::string_view(sequence_).substr(1))) {
      keys.push_back(*key);
      Reset();
      return;
    }
  }
  Abandon(keys);
}

void KeyDecoder::Abandon(std::vector<KeyText>& keys) {
  // A sequence of no key we know is dropped whole, but when its Esc came
  // alone at the end of a read, the Esc was the key and what came after it
  // in the next read was typed.
  const bool typed = esc_ended_read_ && !overlong_;
  const std::string after_esc = typed ? sequence_.substr(1) : std::string();
  Reset();
  if (!typed) return;
  keys.push_back(OrdinaryKey(27));
  for (char c : after_esc) Byte(static_cast<std::uint8_t>(c), keys);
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
    // An Esc inside a sequence ends what came before it.
    if (state_ == State::kUtf8) {
      state_ = State::kGround;
    } else {
      Abandon(keys);
    }
    utf8_left_ = 0;
  }
  switch (state_) {
    case State::kGround: Ordinary(byte, keys); return;
    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        if (esc_twice_) {
          // The first Esc stood alone; the second starts the sequence.
          keys.push_back(OrdinaryKey(27));
          esc_twice_ = false;
        }
        keep(byte);
        state_ = byte == '[' ? State::kCsi : State::kSs3;
      } else if (esc_twice_) {
        Reset();
        keys.push_back(ExtendedKey(scan::kAltEsc));
        Ordinary(byte, keys);
      } else if (timed_ && !esc_ended_read_) {
        // Esc and a key in one read: what a terminal sends for Alt with it.
        if (byte == 0x1B) {
          esc_twice_ = true;
          return;
        }
        Reset();
        // Alt with a character above ASCII has no key on the PC; the bytes
        // that follow its first start nothing and are dropped in turn.
        if (auto key = AltKey(byte)) keys.push_back(*key);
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
        Abandon(keys);  // no sequence holds this byte
      }
      return;
    case State::kSs3:
      keep(byte);
      if (byte >= 0x40 && byte <= 0x7E) {
        EndSequence(keys);
      } else if (!((byte >= '0' && byte <= '9') || byte == ';')) {
        Abandon(keys);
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
        bool valid =
            utf8_cp_ >= utf8_min_ && utf8_cp_ <= 0x10FFFF && !(utf8_cp_ >= 0xD800 && utf8_cp_ <= 0xDFFF);
        auto ch = valid ? UnicodeToCp437(utf8_cp_) : std::nullopt;
        if (ch && !IsKeyByte(*ch)) keys.push_back(OrdinaryKey(*ch));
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
