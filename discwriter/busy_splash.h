#pragma once
// The busy picture shown while a folder is measured: a borderless window the
// size of its picture (103 x 27, OBLICZANIE in black capitals on red),
// centred on its owner, painted at once. One instance at a time; nothing is
// shown until EnableBusySplash(true), which stays set.

class QWidget;

void EnableBusySplash(bool enable);
void ShowBusySplash(QWidget* owner);
void HideBusySplash();
// The window shown now, or null.
QWidget* CurrentBusySplash();
