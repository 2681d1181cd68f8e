// Elementary functions that give the same bits on every machine. The C library picks different
// code for sin, exp and the others on CPUs with and without fused multiply-add, so lockstep
// peers could drift apart in the last bit; these use only + - * / and sqrt, which IEEE-754
// rounds exactly everywhere. Accuracy is within 2 ulp; speed is secondary. Anything the
// simulation computes calls these; rendering, sound and GUI may use <cmath>.
#pragma once

namespace yarvo::services::dm {

double Sin(double x);
double Cos(double x);
double Tan(double x);
double ASin(double x);
double ACos(double x);
double ATan(double x);
double ATan2(double y, double x);
double Exp(double x);
double Log(double x);
double Pow(double x, double y);
// Exact remainder of x / y with the sign of x, as C's fmod.
double Fmod(double x, double y);

// Float forms: evaluated by the double forms and rounded once.
float Sin(float x);
float Cos(float x);
float Tan(float x);
float ASin(float x);
float ACos(float x);
float ATan(float x);
float ATan2(float y, float x);
float Exp(float x);
float Log(float x);
float Pow(float x, float y);
float Fmod(float x, float y);

}  // namespace yarvo::services::dm
