// What the fasting ring and lines show: no fast known, a fast running or ended, or the feeding
// window after a fast.
#pragma once

enum class FastingCircleState { none, fasting, feeding };
