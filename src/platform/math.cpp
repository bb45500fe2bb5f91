/*
 * Implements the rotation, matrix and angle arithmetic behind the scene's transforms and cameras.
 * Angles enter and leave in degrees and are converted to radians around the trigonometric calls.
 * Matrices are stored column by column and act on column vectors, with the translation in m[12] to
 * m[14], so in a product the right-hand matrix applies first. The projections look down negative z
 * and map near and far to depths -1 and 1, as OpenGL expects.
 */
#include "platform/math.h"

namespace platform {

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input, so -30 becomes 330 here. A tiny negative such as -0.000001
    // rounds to exactly 360 when added, which the next check brings back to 0.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    // Snap values that are 360 within rounding to 0 so callers can compare headings.
    if (r > 359.9995f) r = 0;
    return r;
}
}  // namespace

Vec3 Quat::toEuler() const {
    // Rotation matrix of R = Ry * Rx * Rz; read the angles back from it.
    Quat q = normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float r00 = 1 - 2 * (yy + zz);
    float r02 = 2 * (xz + wy);
    float r10 = 2 * (xy + wz);
    float r11 = 1 - 2 * (xx + zz);
    float r12 = 2 * (yz - wx);
    float r20 = 2 * (xz - wy);
    float r22 = 1 - 2 * (xx + yy);
    // r12 is minus the sine of x. Rounding can push it slightly past 1, where asin would return
    // NaN.
    float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Away from the poles, both arguments of each atan2 share the factor cos x, which is positive
    // and cancels. Within about 0.26 degrees of straight up or down that factor nearly vanishes
    // and the quotients would be mostly rounding noise.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(r02, r22);
        z = std::atan2(r10, r11);
    } else {
        // Looking straight up or down: the turn about z folds into the one about y.
        y = std::atan2(-r20, r00);
        z = 0;
    }
    // Wrapping means a pitch of -30 comes back as 330.
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float angleBetween(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped and the result
    // stays within 0 to 180. A quarter turn has a dot of about 0.7071, whose acos is 45 degrees,
    // doubled to 90. The cap keeps acos in its domain.
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

// Expects unit quaternions, since the dot product is used directly as a cosine; t outside 0 to 1
// gives an end point, not extrapolation.
Quat slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = dot(a, b);
    // Negating b keeps its rotation but takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal inputs make sin(th) close to 0, so blend linearly rather than divide by it.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() < 1e-12f) return {};
    Vec3 r = cross(up, f);
    if (r.lengthSquared() < 1e-12f) r = cross(Vec3{1, 0, 0}, f).lengthSquared() > 1e-12f ? cross(Vec3{0, 0, 1}, f) : Vec3{1, 0, 0};
    r = r.normalized();
    // f and r are perpendicular unit vectors, so u needs no normalizing. The caller's up serves as
    // a hint and need not be perpendicular to forward.
    Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times one quaternion component, picking one that is not near
    // zero. Facing (0, 0, -1) with up (0, 1, 0) gives a diagonal of -1, 1, -1 and trace -1, so the
    // m11 branch runs with s = 4 and yields (0, 1, 0, 0), a half turn about y.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

// The columns are the rotated axes times their scale, so a point is scaled first, then rotated,
// then moved.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    Vec3 cx = q.rotate({1, 0, 0}) * s.x;
    Vec3 cy = q.rotate({0, 1, 0}) * s.y;
    Vec3 cz = q.rotate({0, 0, 1}) * s.z;
    Mat4 r;
    r.m[0] = cx.x; r.m[1] = cx.y; r.m[2] = cx.z; r.m[3] = 0;
    r.m[4] = cy.x; r.m[5] = cy.y; r.m[6] = cy.z; r.m[7] = 0;
    r.m[8] = cz.x; r.m[9] = cz.y; r.m[10] = cz.z; r.m[11] = 0;
    r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z; r.m[15] = 1;
    return r;
}

Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    Mat4 r;
    // A new Mat4 is the identity; the 1 left in the bottom right corner would spoil w, which must
    // be exactly -z.
    for (float& v : r.m) v = 0;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    // With n = 1 and f = 3 these two entries are -2 and -3: z = -1 gives -1 over w = 1, and z = -3
    // gives 3 over w = 3. Equal n and f would divide by zero.
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    r.at(3, 2) = -1;
    return r;
}

Mat4 Mat4::orthographic(float halfHeight, float aspect, float n, float f) {
    Mat4 r;
    // A halfHeight of 5 and aspect of 1.6 put x = 8 and y = 5 at the edge value 1.
    r.at(0, 0) = 1.0f / (halfHeight * aspect);
    r.at(1, 1) = 1.0f / halfHeight;
    r.at(2, 2) = -2.0f / (f - n);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::transformVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Vec3 Mat4::transformProjective(Vec3 p) const {
    Vec3 r = transformPoint(p);
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A point with w near 0 has no finite image and is returned undivided.
    return std::fabs(w) > 1e-12f ? r / w : r;
}

Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // inv holds the adjugate, so four of its entries suffice for the determinant and dividing by
    // that gives the inverse.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A uniform scale of 0.000001 has determinant 1e-18 and is still inverted; 0.0000001 gives
    // 1e-21 and falls back.
    if (std::fabs(det) < 1e-20f) return r;  // singular (a zero scale): identity rather than NaNs
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

// Signed shortest turn from a to b, above -180 and up to 180: 350 to 10 gives -340, then 20, while
// 10 to 350 gives -20. Opposite headings give 180 in both directions.
float deltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

}  // namespace platform
