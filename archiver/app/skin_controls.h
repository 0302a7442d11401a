#pragma once
// The backup program's skinned controls made at the placement of their
// skin item, with that item's images cut from the skin bitmap: push buttons
// (normal image state 2, pressed state 1), check boxes and radio buttons
// (checked state 1, unchecked state 2, image left of the caption), and the
// numeric spin edits of the period dialog.

#include <QImage>
#include <QRect>
#include <QString>

#include "skinctl/num_spin_edit.h"
#include "skinctl/skin_button.h"

namespace archiver {

// The item's placement; an empty rectangle at 0,0 when the skin lacks it.
QRect SkinPlacement(int item);

void MakePushButton(skinctl::CSkinButton& button, QWidget* parent, const QImage& skin, int item, int controlId);
// group 0: a check box; else a radio button of that group.
void MakeToggle(skinctl::CSkinButton& button, QWidget* parent, const QImage& skin, int item, int controlId,
                const QString& caption, int group);
// Spin arrows from the up and down items (normal state 2, pressed 1), no
// decimals, a step of 1, the spin on the right, the item's font (else the
// 8-point "System" font).
void MakeNumSpinEdit(skinctl::CNumSpinEdit& edit, QWidget* parent, const QImage& skin, int item, int controlId,
                     int upItem, int downItem);

}  // namespace archiver
