#pragma once

#include "platform/scan_rules.h"
#include "scan/size_record.h"

#include <QString>

// How the figures on screen were counted, in a sentence or two: the figure shown and
// every counting rule, the defaults too, so that a person holding a figure against du
// or another tool sees why they differ.
QString rulesText(const ScanRules &rules, Figure figure);
