#include "saver/config/win32/ConfigDialogTexts.h"

namespace kv {

const MakerTexts kGermanMakerTexts = {
    L"Programmiert von Arne Velsmann",
    L"\u00A9 2001 Nordquell. Alle Rechte vorbehalten.",
    L"für Windows\u00AE 95 und höher",
};

const MakerTexts kEnglishMakerTexts = {
    L"Written by Arne Velsmann",
    L"\u00A9 2001 Nordquell. All rights reserved.",
    L"for Windows\u00AE 95 or higher",
};

// Edit controls break lines only at CR LF.
const wchar_t kGermanTermsOfUse[] =
    L"Kestrano VEXA ist Freeware. Sie dürfen das Programm kostenlos benutzen, "
    L"kopieren und an andere weitergeben, solange es unverändert bleibt und "
    L"zusammen mit diesem Hinweis weitergegeben wird.\r\n\r\n"
    L"Verkauf, Vermietung und die Weitergabe gegen Entgelt, auch auf "
    L"Datenträgern zusammen mit anderen Programmen, sind nur mit schriftlicher "
    L"Erlaubnis von Nordquell Modellbahn-Software gestattet.\r\n\r\n"
    L"Die Bilder der Fahrzeuge sind urheberrechtlich geschützt. Sie dürfen "
    L"nicht aus dem Programm herausgelöst oder anderweitig verwendet werden.";

const wchar_t kGermanDisclaimer[] =
    L"Das Programm wird so überlassen, wie es ist, ohne jede Gewährleistung. "
    L"Nordquell Modellbahn-Software und der Autor haften nicht für Schäden, "
    L"die durch die Benutzung oder die Unmöglichkeit der Benutzung dieses "
    L"Programms entstehen, auch nicht für Datenverlust, soweit das Gesetz "
    L"eine Haftung nicht zwingend vorschreibt.\r\n\r\n"
    L"Sie benutzen das Programm auf eigenes Risiko.";

const wchar_t kEnglishLicense[] =
    L"DISCLAIMER OF WARRANTY\r\n"
    L"Kestrano VEXA is provided \"as is\", without warranty of any kind, "
    L"express or implied, including fitness for a particular purpose. You "
    L"use it at your own risk.\r\n\r\n"
    L"LICENCE TERMS\r\n"
    L"Kestrano VEXA is freeware. You may use it free of charge, copy it and "
    L"give it to others, as long as it is not changed and this notice goes "
    L"with it. Selling or renting it, or passing it on for a fee, also "
    L"together with other programs, needs the written permission of Nordquell "
    L"Modellbahn-Software. The pictures of the vehicles are protected by "
    L"copyright and may not be taken out of the program or used elsewhere.\r\n\r\n"
    L"TERMINATION\r\n"
    L"This licence ends at once if you break any of its terms. You must then "
    L"delete every copy of the program in your possession.\r\n\r\n"
    L"LIMITATION OF LIABILITY\r\n"
    L"Neither Nordquell Modellbahn-Software nor the author are liable for any "
    L"damage arising from the use of this program or from being unable to use "
    L"it, including loss of data, except where the law requires it.\r\n\r\n"
    L"HIGH-RISK ACTIVITIES\r\n"
    L"The program is not made for use where a failure could lead to death, "
    L"injury or severe damage to property or the environment, and must not be "
    L"used there.\r\n\r\n"
    L"CONTACT\r\n"
    L"Nordquell Modellbahn-Software, Postfach 21 08, 34117 Kassel, Germany\r\n"
    L"www.example.com/nordquell";

}  // namespace kv
