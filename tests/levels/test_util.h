// Helpers shared by the level tests: reading test data and comparing records.
#pragma once

#include <cstdint>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "levels/save.h"

namespace levels::test {

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path dataPath(const std::string& name) {
    return std::filesystem::path(ACEQUIA_TEST_DATA) / name;
}

// A fresh, empty directory for one test. CTest runs every test in a process of its own, in
// parallel, so the process id keeps tests of one suite out of each other's directories.
inline std::filesystem::path freshDir(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ACEQUIA_BINARY_DIR) / "levels_test_tmp" /
                                      (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The twelve-piece record of the "typical" fixture.
inline Save typicalRecord() {
    Save s;
    s.level = 12;
    s.fijo = std::vector<std::string>{"N", "A", "Y", "N", "5", "3", "2", "4", "B", "N", "7", "Y"};
    s.pieza = {"Bloque7_Recta(Clone)", "BloqueCurva1(Clone)",   "Hierba1Fuente(Clone)",  "CubFuenteBCol2(Clone)",
               "BloqueFijo(Clone)",    "PiedraFuente5(Clone)",  "LadrilloLateral3(Clone)", "CuFuenteGCol3(Clone)",
               "Bloque8_T(Clone)",     "BloqueP_Cruz(Clone)",   "Tierra2Fuente(Clone)",  "BloquePilars(Clone)"};
    s.positionx = {-20, 0, 20, 40, 60, -20, 0, 20, 40, 60, -20, 0};
    s.positiony = {3.95f, 3.95f, 3.95f, 3.95f, 3.95f, 3.95f, 3.95f, 3.95f, 3.95f, 3.95f, 11.87f, 11.87f};
    s.positionz = {-20, -20, -20, -20, -20, 0, 0, 0, 0, 0, 20, 20};
    return s;
}

}  // namespace levels::test
