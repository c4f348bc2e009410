#pragma once
// The kinds of input event. The input manager raises Begin, Hold, Tap and End; the named
// states keep a slot for every value.
#include <cstdint>

namespace Varnok {

enum class InputType : int32_t { None = 0, Begin = 1, End = 2, Tap = 3, Hold = 4, DoublePress = 5 };

inline constexpr InputType kAllInputTypes[] = {InputType::None, InputType::Begin,  InputType::End,
                                               InputType::Tap,  InputType::Hold,   InputType::DoublePress};

}  // namespace Varnok
