#include "toolkit/Graphics.h"

// The pen and brush keep their state here; the backend draws from it when told of a change.

void TPen::SetColor(TColor color)
{
    color_ = color;
    if (changed_)
        changed_();
}

void TPen::SetWidth(int width)
{
    width_ = width;
    if (changed_)
        changed_();
}

void TBrush::SetColor(TColor color)
{
    color_ = color;
    if (changed_)
        changed_();
}
