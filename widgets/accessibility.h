#pragma once

// How screen readers and UI automation meet our widgets: one accessibility factory for every
// class of ours, and for the message box, that Qt's own interfaces would describe wrongly.

// Installs the factory. Call it once at start-up, before the first widget is made: the
// accessibility layer may be asked about a control as soon as it exists, and keeps its first
// answer. Installing it again changes nothing.
void installAccessibleFactory();
