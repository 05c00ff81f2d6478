#pragma once
// Registration of the game's behaviour-tree leaves under the names the tree assets use
// (the class names), and of the unit kinds' names (BIDTank, ...) for ports and scripts. Call
// once at start-up, before any tree asset loads.

void RegisterBehaviorTasks();
