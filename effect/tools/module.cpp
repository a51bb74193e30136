// The module is the effect library as a whole; its entry points live in
// host/entry_points.cpp.
