// Shift state and checks.
