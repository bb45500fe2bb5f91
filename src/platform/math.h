// Small vector, quaternion and matrix types for placing nodes, with the Euler-degree
// convention the game's data uses (turn about z, then x, then y).
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline bool nearlyEqual(Vec3 a, Vec3 b, float eps = 1e-4f) { return (a - b).lengthSquared() <= eps * eps; }

// Unit quaternion for rotations. Vectors are rotated as q * v * q^-1.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static Quat axisAngle(Vec3 axis, float degrees) {
        Vec3 a = axis.normalized();
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Euler angles in degrees, applied about z first, then x, then y (all in the parent frame).
    static Quat euler(float xDeg, float yDeg, float zDeg) {
        return axisAngle({0, 1, 0}, yDeg) * axisAngle({1, 0, 0}, xDeg) * axisAngle({0, 0, 1}, zDeg);
    }
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }

    constexpr Quat operator*(Quat b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const {
        float n = x * x + y * y + z * z + w * w;
        return n > 0 ? Quat{-x / n, -y / n, -z / n, w / n} : Quat{};
    }
    Quat normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        return n > 1e-12f ? Quat{x / n, y / n, z / n, w / n} : Quat{};
    }
    constexpr Vec3 rotate(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    // Euler angles in degrees (each in [0, 360)) such that euler(result) == *this.
    Vec3 toEuler() const;
    constexpr bool operator==(const Quat&) const = default;
};

float dot(Quat a, Quat b);
// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b);
// Spherical interpolation along the shorter way.
Quat slerp(Quat a, Quat b, float t);
// Rotation that looks along forward (+z) with the given up direction.
Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});

// Column-major 4x4 matrix (as OpenGL expects).
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 identity() { return {}; }
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Mat4 orthographic(float halfHeight, float aspect, float nearZ, float farZ);
    Mat4 operator*(const Mat4& b) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;
    // Homogeneous transform with the divide by w.
    Vec3 transformProjective(Vec3 p) const;
    Mat4 inverse() const;
};

// Moves a fraction clamp(rate * dt, 0, 1) of the remaining way.
inline float smoothFraction(float rate, float dt) { return std::clamp(rate * dt, 0.0f, 1.0f); }
// Shortest signed difference b - a between two headings in degrees, in (-180, 180].
float deltaAngle(float a, float b);

}  // namespace platform
