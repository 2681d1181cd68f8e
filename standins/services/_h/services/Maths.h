// Vector and matrix maths shared by the simulation, the render interfaces and the GUI: plain
// value types, standard layout, copyable. Angles are degrees; y is up, x east, z north.
//
// One rotation convention holds everywhere. Points are row vectors, v' = v R + T: rows 0-2 of
// a cl_Matrix3x4 are the images of the x, y and z axes, row 3 the translation. Elementary
// rotations by a:
//   about X (pitch):   (x, y cos a - z sin a, y sin a + z cos a)
//   about Y (heading): (x cos a + z sin a, y, -x sin a + z cos a)
//   about Z (roll):    (x cos a - y sin a, x sin a + y cos a, z)
// RotateZXY(x, y, z) rolls by z first, then pitches by x, then turns by the heading y; it is
// the order of object and camera rotations. Heading 0 looks along +z, 90 along +x; positive
// pitch looks down. Everything here uses the deterministic functions of MathsDeterministic.h.
#pragma once

#include <type_traits>
#include <vector>

#include "services/MathsDeterministic.h"

namespace yarvo::kernel {
class i_DataStream;
}

namespace yarvo::services {

class cl_Matrix3x4;

// Degrees to radians, the constant the whole system uses.
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.2957795f;

class cl_Vector3 {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f;

  cl_Vector3() = default;
  cl_Vector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

  void Set(float vx, float vy, float vz) {
    x = vx;
    y = vy;
    z = vz;
  }
  void SetX(float v) { x = v; }
  void SetY(float v) { y = v; }
  void SetZ(float v) { z = v; }
  float GetX() const { return x; }
  float GetY() const { return y; }
  float GetZ() const { return z; }
  void Get(float& vx, float& vy, float& vz) const {
    vx = x;
    vy = y;
    vz = z;
  }
  void Clear() { x = y = z = 0.0f; }

  cl_Vector3 operator+(cl_Vector3 const& o) const { return {x + o.x, y + o.y, z + o.z}; }
  cl_Vector3 operator-(cl_Vector3 const& o) const { return {x - o.x, y - o.y, z - o.z}; }
  cl_Vector3 operator-() const { return {-x, -y, -z}; }
  cl_Vector3& operator+=(cl_Vector3 const& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  cl_Vector3& operator-=(cl_Vector3 const& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  cl_Vector3 operator*(float f) const { return {x * f, y * f, z * f}; }
  cl_Vector3& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
  // Division by zero gives the zero vector and a warning, never infinities.
  cl_Vector3 operator/(float f) const;
  // Exact comparison of x, y and z.
  bool operator==(cl_Vector3 const& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(cl_Vector3 const& o) const { return !(*this == o); }

  float Scalar() const;  // the length
  float ScalarSquared() const { return x * x + y * y + z * z; }
  float Dot(cl_Vector3 const& o) const { return x * o.x + y * o.y + z * o.z; }
  cl_Vector3 Cross(cl_Vector3 const& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  // Scales the vector to `length` (a negative length also flips it). The zero vector stays
  // zero and gives false.
  bool Normalize(float length = 1.0f);

  void RotateY(float degrees);
  // About X by ax, then Y by ay, then Z by az (fixed axes).
  void RotateXYZ(float ax, float ay, float az);
  // The object rotation: roll by angles.z, pitch by angles.x, heading by angles.y.
  void Rotate(cl_Vector3 const& angles);

  // The rotation that turns (0, 0, 1) into this direction: pitch = asin(-y / |v|), heading =
  // atan2(x, z) in [0, 360), roll 0; the zero vector gives (0, 0, 0).
  void GetEulerAngles(float& pitch, float& heading, float& roll) const;
  float GetEulerAngleY() const;

  void ApplyMatrix3x4(cl_Matrix3x4 const& m);
  void ApplyMatrix3x4NoTranslate(cl_Matrix3x4 const& m);

  // x, y, z as three floats; Load is false (vector unchanged) when the stream is short.
  void Save(kernel::i_DataStream& stream) const;
  bool Load(kernel::i_DataStream& stream);
};

static_assert(sizeof(cl_Vector3) == 12 && std::is_standard_layout_v<cl_Vector3>);

class cl_Matrix3x4 {
 public:
  float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

  cl_Matrix3x4() = default;

  void Unit();
  void SetEntry(int row, int col, float value);
  // Outside 0..3 x 0..2 it answers 0 and logs.
  float GetEntry(int row, int col) const;

  // Each sets the rotation rows and clears the translation.
  void RotateX(float degrees);
  void RotateY(float degrees);
  void RotateZ(float degrees);
  void RotateXYZ(float ax, float ay, float az);
  void RotateZXY(float ax, float ay, float az);

  // Rows 0-2, in the same order both ways.
  void SetVectors(cl_Vector3 const& vx, cl_Vector3 const& vy, cl_Vector3 const& vz);
  void GetVectors(cl_Vector3& vx, cl_Vector3& vy, cl_Vector3& vz) const;
  void SetTranslation(cl_Vector3 const& t) {
    m[3][0] = t.x;
    m[3][1] = t.y;
    m[3][2] = t.z;
  }
  cl_Vector3 GetTranslation() const { return {m[3][0], m[3][1], m[3][2]}; }
  void GetTranslation(cl_Vector3& t) const { t = GetTranslation(); }

  // this += weight * other, entry by entry.
  void AddWeighted(cl_Matrix3x4 const& other, float weight);
  // this first, then the other.
  cl_Matrix3x4& operator*=(cl_Matrix3x4 const& other);
  cl_Matrix3x4 operator*(cl_Matrix3x4 const& other) const;
  bool operator==(cl_Matrix3x4 const& other) const;

  void Transpose3x3();
  // Inverse of a rigid transform (rotation and translation only).
  void Invert();

  cl_Vector3 Transform(cl_Vector3 const& v) const;
  cl_Vector3 TransformNoTranslate(cl_Vector3 const& v) const;

  // The 12 floats row by row; Load is false (matrix unchanged) when the stream is short.
  void Save(kernel::i_DataStream& stream) const;
  bool Load(kernel::i_DataStream& stream);
};

static_assert(sizeof(cl_Matrix3x4) == 48 && std::is_standard_layout_v<cl_Matrix3x4>);

// A unit quaternion. Products follow the matrices: a * b turns by a first, then by b.
class cl_Quaternion {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  cl_Quaternion() = default;
  cl_Quaternion(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}

  // A turn by `degrees` about `axis` in the sense of the elementary rotations; a zero axis
  // gives the identity.
  void SetAngleAxis(float degrees, cl_Vector3 const& axis);
  void SetRotation(cl_Matrix3x4 const& rotation);
  // Sets the rotation rows of `rotation`; its translation stays.
  void GetRotation(cl_Matrix3x4& rotation) const;
  // Along the shorter arc; a normalised blend when the two are less than 0.01 degrees apart.
  cl_Quaternion Slerp(cl_Quaternion const& to, float f) const;
  void Normalize();
  cl_Quaternion operator*(cl_Quaternion const& other) const;
  float Dot(cl_Quaternion const& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
};

template <class T>
struct tc_Vector2 {
  T x{}, y{};

  tc_Vector2() = default;
  tc_Vector2(T vx, T vy) : x(vx), y(vy) {}
  tc_Vector2 operator+(tc_Vector2 const& o) const { return {x + o.x, y + o.y}; }
  tc_Vector2 operator-(tc_Vector2 const& o) const { return {x - o.x, y - o.y}; }
  tc_Vector2 operator*(T f) const { return {x * f, y * f}; }
  bool operator==(tc_Vector2 const& o) const { return x == o.x && y == o.y; }
  bool operator!=(tc_Vector2 const& o) const { return !(*this == o); }
};

// A colour, each channel 0..1.
struct cl_RGBA {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

  cl_RGBA() = default;
  cl_RGBA(float cr, float cg, float cb, float ca = 1.0f) : r(cr), g(cg), b(cb), a(ca) {}
  bool operator==(cl_RGBA const& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(cl_RGBA const& o) const { return !(*this == o); }
};

// Areas on the ground (x/z plane, y ignored), computed in double. Fewer than three points
// never contain or overlap anything.
// Even-odd rule; a point on an edge or a corner is inside.
bool PointInArea(std::vector<cl_Vector3> const& polygon, cl_Vector3 const& point);
// Convex polygons, separating-axis test; touching edges or corners do not overlap, so plots
// may abut.
bool AreasOverlapping(std::vector<cl_Vector3> const& a, std::vector<cl_Vector3> const& b);

}  // namespace yarvo::services
