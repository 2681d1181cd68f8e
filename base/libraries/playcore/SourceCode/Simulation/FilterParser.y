/* The grammar of filter texts. Words joined by OR form a group of alternatives, AND separates
   the groups, NOT applies to the one word after it, ";" starts the next stage. The operations
   are added in text order as the connectors are read; each rule's trace text sits in its
   action. Default reductions only in consistent states, so that a word followed by something
   that is no connector is an error before its term is built. */
%require "3.8"
%define api.pure full
%define api.prefix {orvelfilter_}
%define lr.default-reduction consistent
%define api.value.type {yarvo::playcore::st_FilterSymbol}
%param {void* scanner}
%parse-param {yarvo::playcore::cl_FilterCompiler& compiler}
%expect 0

%code requires {
#include "Simulation/FilterCompiler.h"
/* The stack holds plain values, so it may grow by copying bytes up to its limit. */
#define ORVELFILTER_STYPE_IS_TRIVIAL 1
#define YYSTYPE_IS_TRIVIAL 1
}

%code {
int orvelfilter_lex(ORVELFILTER_STYPE* value, void* scanner);
static void orvelfilter_error(void*, yarvo::playcore::cl_FilterCompiler& compiler, char const* message) {
  compiler.SyntaxError(message);
}
}

%token BEGINMARK OBJECT AND OR NOT EQ NE GT GE LT LE PROPERTY TK_SORT TK_MIN TK_MAX TK_TRUE TK_FALSE
%token INTEGER FLOAT NAME

%%

filter:
    begin openbracket exp closebracket  { compiler.Trace("filter"); }
    ;

begin:
    BEGINMARK  { compiler.Trace("Begin"); }
    ;

exp:
    stage              { compiler.Trace($1.m_Int ? "not..last exp" : "last exp"); }
  | stage ';' exp      { compiler.Trace($1.m_Int ? "not..next exp" : "next exp"); }
    ;

stage:
    term                             { compiler.NextStage(); $$.m_Int = 0; }
  | NOT { compiler.SetNot(); } term  { compiler.NextStage(); $$.m_Int = 1; }
    ;

term:
    word  { compiler.AddAnd($1.m_pOperation); compiler.Trace("word"); }
  | word AND { compiler.AddAnd($1.m_pOperation); } term  { compiler.Trace("word AND"); }
  | word OR { compiler.AddOr($1.m_pOperation); } term    { compiler.Trace("word OR"); }
  | word AND NOT { compiler.AddAnd($1.m_pOperation); compiler.SetNot(); } term  { compiler.Trace("word AND NOT"); }
  | word OR NOT { compiler.AddOr($1.m_pOperation); compiler.SetNot(); } term    { compiler.Trace("word OR NOT"); }
    ;

word:
    openbracket gamefilter closebracket {
      $$.m_pOperation = $2.m_pOperation;
      compiler.Trace("openbracket gamefilter closebracket");
    }
  | openbracket gamefilter comparison value closebracket {
      $$.m_pOperation = compiler.SetComparison($2.m_pOperation, $3.m_Int, $4);
    }
  | openbracket OBJECT '.' PROPERTY '.' NAME comparison value closebracket {
      $$.m_pOperation = compiler.MakePropertyWord($6.m_pText, $7.m_Int, $8);
    }
    ;

gamefilter:
    OBJECT '.' NAME                                    { $$.m_pOperation = compiler.MakeOperation($3.m_pText); }
  | OBJECT '.' NAME openbracket closebracket           { $$.m_pOperation = compiler.MakeOperation($3.m_pText); }
  | OBJECT '.' NAME openbracket NAME closebracket {
      $$.m_pOperation = compiler.MakeOperation($3.m_pText);
      if ($$.m_pOperation) $$.m_pOperation->SetReferenceString($5.m_pText);
    }
  | OBJECT '.' NAME openbracket INTEGER closebracket {
      $$.m_pOperation = compiler.MakeOperation($3.m_pText);
      if ($$.m_pOperation) $$.m_pOperation->SetReferenceValue(static_cast<float>($5.m_Int));
    }
  | OBJECT '.' NAME openbracket FLOAT closebracket {
      $$.m_pOperation = compiler.MakeOperation($3.m_pText);
      if ($$.m_pOperation) $$.m_pOperation->SetReferenceValue($5.m_Float);
    }
    ;

comparison:
    EQ  { $$.m_Int = 0; }
  | NE  { $$.m_Int = 1; }
  | GT  { $$.m_Int = 2; }
  | GE  { $$.m_Int = 3; }
  | LT  { $$.m_Int = 4; }
  | LE  { $$.m_Int = 5; }
    ;

value:
    NAME     { $$.m_pText = $1.m_pText; $$.m_Int = 0; }
  | INTEGER  { $$.m_pText = $1.m_pText; $$.m_Int = 1; }
  | FLOAT    { $$.m_pText = $1.m_pText; $$.m_Int = 2; }
  | TK_TRUE  { $$.m_pText = "True"; $$.m_Int = 3; }
  | TK_FALSE { $$.m_pText = "False"; $$.m_Int = 3; }
    ;

openbracket:
    '('  { compiler.Trace("OPENBRACKET"); }
    ;

closebracket:
    ')'  { compiler.Trace("CLOSEBRACKET"); }
    ;

%%
