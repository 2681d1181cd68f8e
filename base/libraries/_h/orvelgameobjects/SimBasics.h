// What code holding only a pointer to a sim, or an object that may be one, most often needs
// without the sim's whole class: the game object it is, the cast to a sim and its office.
// Defined beside cl_Sim.
#pragma once

namespace yarvo {
class cl_Root;
}

namespace yarvo::orvelgameobjects {

class cl_Office;
class cl_OrvelObject;
class cl_Sim;

// The sim as the game object it is; null for null.
cl_OrvelObject* SimObject(cl_Sim* sim);
cl_OrvelObject const* SimObject(cl_Sim const* sim);
// The object as a sim; null for null and for any other object.
cl_Sim* AsSim(cl_Root* object);
cl_Sim const* AsSim(cl_Root const* object);
// The office the sim holds; null for null and for a sim without office.
cl_Office* SimOffice(cl_Sim* sim);

}  // namespace yarvo::orvelgameobjects
