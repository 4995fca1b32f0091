#pragma once

// Qt's accessibility bridge asks the rectangle of every offset of a range one by one, within one
// call, and each answer would lay the text out afresh (for colour emoji, milliseconds each).
// While its caller holds it, a box's accessible text lays the text out once; nothing can change
// the box meanwhile.
class HoldsLayout {
public:
    virtual void holdLayout(bool hold) = 0;

protected:
    ~HoldsLayout() = default;
};
