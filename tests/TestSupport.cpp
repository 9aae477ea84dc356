// Shared helpers for the test programs live here as they appear.
