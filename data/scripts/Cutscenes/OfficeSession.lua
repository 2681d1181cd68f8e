-- A town's council session. The first application or deposition in a town opens it with the
-- aliases "settlement" (the town) and "councilbuilding" (where the applicant stands) and calls
-- Start; each later one sets "applicant", "office" (and "defender" for a deposition) and calls
-- AddApplicant or AddDeposition at once. The session counts what it was asked in its own data.

local function Count(Name)
  local Value = 0
  if HasData(Name) then
    Value = GetData(Name)
  end
  SetData(Name, Value + 1)
end

function Start()
  Count("Started")
end

-- The applicant enters the office's list of applicants; the answer is whether it was taken.
function AddApplicant()
  local Applied = CitySetOfficeApplicant("settlement", "applicant", "office")
  if Applied then
    Count("Applications")
  end
  return Applied
end

-- The applicant challenges the defender's hold on the office: the challenge is heard at the
-- office's next election, for which the applicant stands.
function AddDeposition()
  Count("Depositions")
  return CitySetOfficeApplicant("settlement", "applicant", "office")
end

function OnCameraDisable()
end

function CleanUp()
end
