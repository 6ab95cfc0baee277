#pragma once
// The program's printer: File > Printer Settings chooses it, and every print and preview starts
// from it (the printer, printing to a file, the page, the colour and duplex modes), so that a
// choice made once holds for every window until the program ends. The application owns it.

class QPrinter;

void SetAppPrinter(QPrinter* printer);
QPrinter* AppPrinter();
// `printer` takes the program's printer, its page and its modes (nothing without one).
void StartFromAppPrinter(QPrinter& printer);
