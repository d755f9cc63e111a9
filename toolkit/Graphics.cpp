#include "toolkit/Graphics.h"

// The pen and brush keep their state here; the backend draws from it when told of a change.
// Setting the value they already hold is no change: the owner is not told, nothing repaints.

void TPen::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    if (changed_)
        changed_();
}

void TPen::SetWidth(int width)
{
    if (width == width_)
        return;
    width_ = width;
    if (changed_)
        changed_();
}

void TBrush::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    if (changed_)
        changed_();
}
