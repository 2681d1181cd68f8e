// The player who sent a command, as the host knows it: the dynasty it plays and the world whose
// objects it may touch. The host hands it to the command (and to an object a command answers),
// which says whether this sender may issue it.
#pragma once

namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class cl_CommandSender {
 public:
  // A player ID that is no dynasty of the world plays none.
  cl_CommandSender(cl_OrvelWorld& world, int playerID);

  // The world's object of the ID; null for none.
  playcore::cl_SimObject* GetObject(int id) const;
  // Whether the dynasty is the player's own; never for a player who plays none.
  bool Plays(int dynastyID) const { return m_DynastyID > 0 && dynastyID == m_DynastyID; }
  // The dynasty an object belongs to: a dynasty to itself, a game object to its owner; -1 for
  // nobody (no object, or one that is no game object).
  int OwnerOf(int id) const;
  // Whether the object belongs to the player's dynasty; an object of nobody is nobody's own.
  bool Owns(int id) const { return id != 0 && Plays(OwnerOf(id)); }
  // Whether the dynasty is the player's or nobody's (below 1).
  bool MayActForDynasty(int dynastyID) const { return dynastyID < 1 || dynastyID == m_DynastyID; }

 private:
  cl_OrvelWorld& m_World;
  int m_DynastyID = -1;  // the dynasty the player plays; -1 for none
};

}  // namespace yarvo::orvelgameobjects
