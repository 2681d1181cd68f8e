-- A dynasty's sim buys its dynasty the next nobility title: at its price (the table
-- "NobilityTitle"), granted at once, unless a grant is under way already or the dynasty cannot
-- pay. The dynasty's acceptance of the rank gives the buyer its experience.

function Run()
  if GetNobilityTitle("", true) then
    return
  end
  local title = GetNobilityTitle("")
  local price = GetDatabaseValue("NobilityTitle", title + 1, "price")
  if price == "" then
    return
  end
  if price > 0 and not CreditMoney("", -price, "NobilityTitle") then
    return
  end
  SetNobilityTitle("", title + 1, true)
  if GetNobilityTitle("") <= title and price > 0 then
    -- Refused: the money goes back.
    CreditMoney("", price, "NobilityTitle")
  end
end

function OnInterrupt()
end
