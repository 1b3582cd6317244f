// The one source of a precompiled header owner library (cmake/VahaPrecompiled.cmake).
