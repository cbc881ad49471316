#include "linux/docs/HackDocs.h"

#include <cstdint>
#include <stdexcept>

#include "linux/HackOptions.h"
#include "saver/config/SettingOptions.h"
#include "saver/config/SettingsTable.h"

namespace kv {

namespace {

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// "--speed-train-move" -> "speedtrainmove"
std::string ControlId(const std::string& option) {
  std::string id;
  for (char c : option)
    if (c != '-') id += c;
  return id;
}

// How the option writes `value`: a flag as 0 or 1, a pair of words as the
// word, a number as it is.
std::string OptionValueText(const SettingRow& row, int32_t value) {
  const std::string words = row.playerValue;
  const size_t bar = words.find('|');
  if (words == "0|1" || bar == std::string::npos) return std::to_string(value);
  return value != 0 ? words.substr(0, bar) : words.substr(bar + 1);
}

std::string RowXml(const SettingRow& row, const SaverSettings& defaults) {
  const std::string option = row.playerOption;
  const std::string id = ControlId(option);
  const int32_t fallback = SettingValue(row, defaults);
  const HackWidget& w = row.hack;
  switch (w.control) {
    case HackControl::Slider:
      if (fallback < w.low || fallback > w.high || w.low < row.playerLow || w.high > row.playerHigh)
        throw std::logic_error(option + ": the slider's range must hold the default and lie in the option's");
      return "      <number id=\"" + id + "\" type=\"slider\" arg=\"" + option + " %\"\n" +
             "              _label=\"" + XmlEscaped(w.label) + "\" _low-label=\"" + XmlEscaped(w.lowLabel) +
             "\" _high-label=\"" + XmlEscaped(w.highLabel) + "\"\n" + "              low=\"" + std::to_string(w.low) +
             "\" high=\"" + std::to_string(w.high) + "\" default=\"" + std::to_string(fallback) + "\"/>\n";
    case HackControl::CheckBox:
      // XScreenSaver passes an option in one state only: the one that is
      // not the program's default.
      return "      <boolean id=\"" + id + "\" _label=\"" + XmlEscaped(w.label) + "\" " +
             (fallback ? "arg-unset=\"" + option + " " + OptionValueText(row, 0)
                       : "arg-set=\"" + option + " " + OptionValueText(row, 1)) +
             "\"/>\n";
    case HackControl::Choice: {
      std::string xml = "      <select id=\"" + id + "\">\n";
      bool hasDefault = false;
      for (const HackChoice& choice : w.choices) {
        const std::string value = OptionValueText(row, choice.value);
        xml += "        <option id=\"" + id + "-" + value + "\" _label=\"" + XmlEscaped(choice.label) + "\"";
        if (choice.value == fallback)
          hasDefault = true;
        else
          xml += " arg-set=\"" + option + " " + value + "\"";
        xml += "/>\n";
      }
      if (!hasDefault) throw std::logic_error(option + ": no choice is the default");
      return xml + "      </select>\n";
    }
    case HackControl::None:
      break;
  }
  return {};
}

// man(7) text: a backslash and a minus escaped, no line starting with a
// control character.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

// "--window-id ID": the option in bold, its value in italics.
std::string RoffHead(const std::string& head) {
  const size_t space = head.find(' ');
  if (space == std::string::npos) return "\\fB" + Roff(head) + "\\fR";
  return "\\fB" + Roff(head.substr(0, space)) + "\\fR \\fI" + Roff(head.substr(space + 1)) + "\\fR";
}

std::string RoffOptions(const std::vector<OptionHelp>& options) {
  std::string out;
  for (const OptionHelp& o : options) {
    std::string text = o.text;
    for (char& c : text)
      if (c == '\n') c = ' ';
    out += ".TP\n" + RoffHead(o.head) + "\n" + Roff(text) + "\n";
  }
  return out;
}

// The numbers the options take below the ranges the help offers, as the
// manual page names them ("\fB\-\-speed\-train\-move\fR \-65528 to 0").
std::string BelowOffered() {
  std::string out;
  for (const SettingRow& row : SettingsTable()) {
    if (!row.playerOption || !row.playerHelp || row.offeredLow <= row.playerLow) continue;
    if (!out.empty()) out += ", ";
    out += "\\fB" + Roff(row.playerOption) + "\\fR " + Roff(std::to_string(row.playerLow)) + " to " +
           Roff(std::to_string(row.offeredLow - 1));
  }
  return out;
}

}  // namespace

std::string HackSettingsXml() {
  const SaverSettings defaults;
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<!-- Written by the build from the program's option table. -->\n\n"
      "<screensaver name=\"kestrano-vexa\" _label=\"Kestrano Vexa\">\n\n"
      "  <command arg=\"--root\"/>\n\n"
      "  <hgroup>\n";
  constexpr int kColumns = 3;
  for (int column = 0; column < kColumns; ++column) {
    xml += "    <vgroup>\n";
    for (const SettingRow& row : SettingsTable())
      if (row.playerOption && row.hack.control != HackControl::None && row.hack.column == column)
        xml += RowXml(row, defaults);
    if (column == kColumns - 1) xml += "      <boolean id=\"showfps\" _label=\"Show frame rate\" arg-set=\"--fps\"/>\n";
    xml += "    </vgroup>\n";
  }
  xml += "  </hgroup>\n\n  <_description>\n" + XmlEscaped(kHackShowDescription) + "\n  </_description>\n</screensaver>\n";
  return xml;
}

std::string HackDesktopEntry() {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kestrano Vexa\n"
         "GenericName=Model-railway show\n"
         "Comment=Pixel-art narrow-gauge trains cross the whole screen until a key, a click or a move of the mouse\n"
         "Keywords=screen saver;screensaver;trains;railway;model railway;pixel art;\n"
         "Exec=kestrano-vexa --full-screen\n"
         "Icon=kestrano-vexa\n"
         "Terminal=false\n"
         "Categories=Game;Amusement;\n";
}

std::string PngOfIcon(const std::string& ico) {
  const auto number = [&ico](size_t at, int bytes) {
    uint32_t n = 0;
    for (int i = bytes - 1; i >= 0; --i) n = n << 8 | static_cast<uint8_t>(ico[at + i]);
    return n;
  };
  static const std::string kPngSignature = "\x89PNG\r\n\x1a\n";
  // ICONDIR (reserved, type 1, count), then 16 bytes per picture: width and
  // height (0 for 256), ..., size of its data and where it starts.
  if (ico.size() < 6 || number(0, 2) != 0 || number(2, 2) != 1) throw std::runtime_error("not an icon file");
  std::string best;
  uint32_t bestWidth = 0;
  for (uint32_t i = 0; i < number(4, 2); ++i) {
    const size_t entry = 6 + 16 * static_cast<size_t>(i);
    if (entry + 16 > ico.size()) throw std::runtime_error("the icon file is cut short");
    const uint32_t width = number(entry, 1) == 0 ? 256 : number(entry, 1);
    const uint32_t size = number(entry + 8, 4), offset = number(entry + 12, 4);
    if (offset > ico.size() || size > ico.size() - offset) throw std::runtime_error("the icon file is cut short");
    const std::string data = ico.substr(offset, size);
    if (data.compare(0, kPngSignature.size(), kPngSignature) == 0 && width > bestWidth) {
      best = data;
      bestWidth = width;
    }
  }
  if (best.empty()) throw std::runtime_error("the icon file holds no PNG picture");
  return best;
}

std::string HackManPage(const std::string& version) {
  const std::string description = std::string(kHackShowDescription) + "\n" + kHackRunDescription;
  return ".\\\" Written by the build from the program's option table.\n"
         ".TH KESTRANO-VEXA 6 \"\" \"Kestrano Vexa " + Roff(version) + "\" \"XScreenSaver\"\n"
         ".SH NAME\n"
         "kestrano-vexa \\- narrow-gauge model-railway trains in pixel art, a screen saver for X11 and Wayland\n"
         ".SH SYNOPSIS\n"
         ".B kestrano-vexa\n"
         "[\\fIoptions\\fR]\n"
         ".SH DESCRIPTION\n" + Roff(description) + "\n"
         ".PP\n"
         "Every option may also be written with one dash (\\fB\\-root\\fR, \\fB\\-fps\\fR), as XScreenSaver does.\n"
         ".SH OPTIONS\n" + RoffOptions(HackOwnOptions()) +
         ".SS The show\n"
         "Defaults and ranges are given in brackets. Below those ranges the speeds also take\n"
         "numbers down to the show's own limits (" + BelowOffered() + "),\n"
         "each slower than the one above it, as settings kept by earlier versions may hold them.\n"
         "A number beyond what an option takes is taken as the nearest number it takes, with a\n"
         "warning; an unknown option or a value that is no number ends the program with exit\n"
         "status 2.\n" +
         RoffOptions(HackSettingOptions()) +
         ".SH XSCREENSAVER\n"
         "XScreenSaver runs the program from its hack folder; its settings program lists it as\n"
         "\"Kestrano Vexa\" with the options above as controls. To choose it as the one screen saver:\n"
         ".PP\n"
         ".B kestrano-vexa-xscreensaver add\n"
         ".PP\n"
         "puts it first in the list in \\fI~/.xscreensaver\\fR under that name (creating the file\n"
         "from XScreenSaver's defaults when there is none; the first add keeps the file as it was\n"
         "in \\fI~/.xscreensaver.before\\-kestrano\\-vexa\\fR) and sets the mode to\n"
         "\"Only One Screen Saver\" with it selected.\n"
         ".PP\n"
         ".B kestrano-vexa-xscreensaver remove\n"
         "takes it out of the list again and gives back the earlier mode and selection. Every\n"
         "other line of the file stays as it was.\n"
         ".SS Removing the package\n"
         "Each user who added it runs\n"
         ".B kestrano-vexa-xscreensaver remove\n"
         "first, and then the package is removed (\\fBsudo apt remove kestrano\\-vexa\\fR). The package\n"
         "leaves the users' files alone: where the entry is still chosen, XScreenSaver shows\n"
         "\"kestrano-vexa is not installed\" until another screen saver is chosen in\n"
         ".BR xscreensaver\\-settings (1).\n"
         ".SH WAYLAND\n"
         "On a Wayland desktop (\\fBWAYLAND_DISPLAY\\fR set) the program shows on every output by\n"
         "itself, unless \\fB\\-\\-root\\fR, \\fB\\-\\-window\\-id\\fR or \\fBXSCREENSAVER_WINDOW\\fR ask for an X window;\n"
         "\\fB\\-\\-wayland\\fR asks for it anywhere. Where the compositor offers the layer-shell (sway,\n"
         "Hyprland, river, labwc, KDE Plasma) each output gets the show above every window and\n"
         "panel; elsewhere (GNOME, Weston) a fullscreen window on each output. A scaled output\n"
         "gets the show in its device pixels, every show pixel a sharp block. A key, a button, a\n"
         "touch or a pointer move of 10 pixels within a second ends it, and so do SIGTERM and\n"
         "SIGINT; outputs may come and go meanwhile. When the compositor goes away the program\n"
         "ends with a message and exit status 1. When no compositor answers where\n"
         "\\fBWAYLAND_DISPLAY\\fR says, the program shows on the X display \\fBDISPLAY\\fR names\n"
         "instead (and says so), unless \\fB\\-\\-wayland\\fR asked for Wayland. Locking the screen\n"
         "stays the desktop's.\n"
         ".PP\n"
         "To start it after ten minutes without input:\n"
         ".TP\n"
         "sway, KDE Plasma (any compositor swayidle supports)\n"
         ".B swayidle \\-w timeout 600 \\(aqkestrano\\-vexa \\-\\-wayland\\(aq\n"
         ".br\n"
         "in sway's configuration after \\fBexec\\fR; on KDE Plasma as a login script (System Settings,\n"
         "Autostart).\n"
         ".TP\n"
         "Hyprland\n"
         "in \\fI~/.config/hypr/hypridle.conf\\fR:\n"
         ".nf\n"
         "listener {\n"
         "    timeout = 600\n"
         "    on\\-timeout = kestrano\\-vexa \\-\\-wayland\n"
         "}\n"
         ".fi\n"
         ".TP\n"
         "swaylock-plugin\n"
         ".B swaylock\\-plugin \\-\\-command \\(aqkestrano\\-vexa \\-\\-wayland\\(aq\n"
         ".br\n"
         "the show as the lock screen's background.\n"
         ".TP\n"
         "GNOME\n"
         ".B kestrano\\-vexa\\-idle \\-\\-minutes 10 \\-\\-install\\-autostart\n"
         ".br\n"
         "from the next login on, \\fBkestrano\\-vexa\\-idle\\fR waits on GNOME's idle monitor\n"
         "(org.gnome.Mutter.IdleMonitor) and runs the show after each idle time of that length;\n"
         "choose fewer minutes than GNOME's screen blank delay. \\fB\\-\\-remove\\-autostart\\fR takes the\n"
         "entry (\\fI~/.config/autostart/kestrano\\-vexa\\-idle.desktop\\fR) away again; options after\n"
         "\\fB\\-\\-\\fR go to the show, \\fB\\-\\-help\\fR lists the rest.\n"
         ".SH ENVIRONMENT\n"
         ".TP\n"
         ".B XSCREENSAVER_WINDOW\n"
         "the window to draw into, as XScreenSaver names it\n"
         ".TP\n"
         ".B WAYLAND_DISPLAY\n"
         "the Wayland compositor's socket: the show goes there unless an X window is asked for\n"
         ".SH FILES\n"
         ".TP\n"
         ".I /usr/share/xscreensaver/config/kestrano\\-vexa.xml\n"
         "the settings description for XScreenSaver's settings program\n"
         ".TP\n"
         ".I /usr/share/applications/kestrano\\-vexa.desktop\n"
         "the applications menu's entry \"Kestrano Vexa\": the show full screen\n"
         ".TP\n"
         ".I ~/.xscreensaver\n"
         "XScreenSaver's settings, where the helper adds and removes the entry\n"
         ".SH SEE ALSO\n"
         ".BR xscreensaver (1),\n"
         ".BR xscreensaver\\-settings (1),\n"
         ".BR swayidle (1)\n";
}

}  // namespace kv
