#!/usr/bin/env python3
"""Writes a host-app description to standard output: the sample container
(examples/sample-container.json) grown in one direction, for the benchmarks of what a request costs
when a table is large but the widget shows a few rows of it.

usage: large_lists_container.py SAMPLE VARIANT [N]
       large_lists_container.py --after-seed STORE VARIANT [N]

The second form finishes a store that host-app seeded from the first form's description, for the
variants whose texts would make the description pass host-app's 64 MiB limit on --from (choices:
servings: 12 texts of 10 MB; choices: 19 texts of 4 MB; eaten: 300,000 chosen servings): it writes
those texts into the store itself.

VARIANT is one of:
  sample      the sample container as it is
  favorites   N favourite foods (default 100000)
  recipes     N favourite recipes (default 100000)
  fasts       N fasts that ended before today, in place of the sample's (default 100000)
  meals       N meals logged today (default 100000)
  name        the first favourite food's name made N bytes long (default 1000000)
  servings    every favourite food's default serving and servings texts made N bytes long (default 10000000)
  choices     19 meals logged today whose chosen serving texts are N bytes long (default 4000000)
  exercises   N exercises today (default 300000)
  eaten       the first favourite recipe eaten N times today (default 300000)
  unnamed     N favourite recipes without a name (default 300000)"""
import json
import sys

after_seed = sys.argv[1] == "--after-seed"
if after_seed:
    del sys.argv[1]
sample, variant = sys.argv[1], sys.argv[2]
DEFAULTS = {"name": 1000000, "servings": 10000000, "choices": 4000000, "exercises": 300000, "eaten": 300000,
            "unnamed": 300000}
count = int(sys.argv[3]) if len(sys.argv) > 3 else DEFAULTS.get(variant, 100000)


def long_serving(i, size):
    # A serving whose description pads its text to about `size` bytes.
    s = serving(i)
    s["serving_url"] = "x" * max(0, size - len(json.dumps(s)) - 20)
    return s


def serving(i):
    return {"serving_id": 70000 + i % 1000, "serving_description": "1 serving", "measurement_description": "serving",
            "number_of_units": 1, "metric_serving_amount": 100, "metric_serving_unit": "g",
            "calories": 50 + i % 400, "carbohydrate": (i % 30) / 2, "protein": (i % 40) / 2, "fat": (i % 45) / 2}


if after_seed:
    if variant == "servings":
        import sqlite3
        db = sqlite3.connect(sample)
        with db:
            foods = [row[0] for row in db.execute("SELECT Z_PK FROM ZFAVORITEFOOD ORDER BY Z_PK")]
            if not foods:
                sys.exit("the store has no favourite food")
            for i, pk in enumerate(foods):
                db.execute("UPDATE ZFAVORITEFOOD SET ZDEFAULTSERVINGJSON = ?, ZSERVINGSJSON = ? WHERE Z_PK = ?",
                           (json.dumps(long_serving(i, count), separators=(",", ":")),
                            json.dumps([long_serving(i, count)], separators=(",", ":")), pk))
        db.close()
    elif variant == "choices":
        import sqlite3
        db = sqlite3.connect(sample)
        with db:
            for i in range(19):
                changed = db.execute("UPDATE ZJUSKMEAL SET ZCHOSENSERVINGJSON = ? WHERE ZUUID = ?",
                                     (json.dumps(long_serving(i, count), separators=(",", ":")), f"MC-{i:06d}")).rowcount
                if changed != 1:
                    sys.exit(f"the store has no meal MC-{i:06d}")
        db.close()
    elif variant == "eaten":
        import sqlite3
        db = sqlite3.connect(sample)
        with db:
            changed = db.execute("UPDATE ZJUSKMEAL SET ZCHOSENSERVINGJSON = ? WHERE ZUUID LIKE 'ME-%'",
                                 (json.dumps(serving(0), separators=(",", ":")),)).rowcount
        db.close()
        if changed != count:
            sys.exit(f"the store has {changed} eaten meals, not {count}")
    sys.exit(0)

description = json.load(open(sample))
store = description["store"]

if variant == "sample":
    pass
elif variant == "favorites":
    store["FavoriteFood"] += [{"name": f"Favourite {i:06d}", "uuid": f"FAV-{i:06d}", "identifier": 200000 + i,
                               "type": "Generic", "defaultServingJSON": serving(i)} for i in range(count)]
elif variant == "recipes":
    store["JuskRecipe"] += [{"name": f"Recipe {i:06d}", "uuid": f"REC-{i:06d}", "fatsecretID": 300000 + i,
                             "favorite": True, "addedToDay": False, "portionCount": 1 + i % 4} for i in range(count)]
elif variant == "fasts":
    # Fasts of long ago, all ended before today, and none open or of today: the fast shown is the
    # last of them.
    store["JuskFasting"] = [{"startDate": f"today-{400 + i % 3000} 20:00", "endDate": f"today-{399 + i % 3000} 12:00",
                             "startDateOffset": 0, "endDateOffset": 0, "fastGoal": 16, "fastType": 2,
                             "isFastEnded": True, "isFastTrackingEnded": True, "uuid": f"OLD-{i:06d}"}
                            for i in range(count)]
elif variant == "meals":
    foods = [f["ref"] for f in store["JuskFood"] if "ref" in f]
    store["JuskMeal"] += [{"juskDay": "today", "food": foods[i % len(foods)], "servingQuantity": 1 + i % 3,
                           "dailyBreakdown": 1 + i % 5, "timestamp": f"today {i % 24:02d}:{i % 60:02d}",
                           "chosenServingJSON": serving(i), "uuid": f"MT-{i:06d}"} for i in range(count)]
elif variant == "name":
    first = store["FavoriteFood"][0]
    first["name"] = (first["name"] + " ") * (count // (len(first["name"]) + 1) + 1)
    first["name"] = first["name"][:count]
elif variant == "servings":
    pass  # every favourite food's serving texts are made `count` bytes long in the seeded store (--after-seed)
elif variant == "choices":
    foods = [f["ref"] for f in store["JuskFood"] if "ref" in f]
    store["JuskMeal"] += [{"juskDay": "today", "food": foods[i % len(foods)], "servingQuantity": 1 + i % 3,
                           "dailyBreakdown": 1 + i % 5, "timestamp": f"today {i % 12:02d}:{i % 60:02d}",
                           "chosenServingJSON": serving(i), "uuid": f"MC-{i:06d}"} for i in range(19)]
    # The chosen servings are made `count` bytes long in the seeded store (--after-seed).
elif variant == "exercises":
    store["JuskExerciseSession"] += [{"ref": f"bench-session-{i}", "unitValue": 1 + i % 7, "time": 10 + i % 50,
                                      "uuid": f"BS-{i:06d}"} for i in range(count)]
    store["JuskExercise"] += [{"juskDay": "today", "session": f"bench-session-{i}", "name": "Walking",
                               "unitEnum": i % 3, "coeff": 1.05, "met": 3.5, "uuid": f"BE-{i:06d}"}
                              for i in range(count)]
elif variant == "eaten":
    recipe = next(r for r in store["JuskRecipe"] if r.get("favorite") and r.get("ref"))
    foods = [f["ref"] for f in store["JuskFood"] if "ref" in f]
    store["JuskMeal"] += [{"juskDay": "today", "associatedRecipe": recipe["ref"], "food": foods[0],
                           "servingQuantity": 1, "dailyBreakdown": 1 + i % 5, "timestamp": "today 06:00",
                           "uuid": f"ME-{i:06d}"} for i in range(count)]
    # Each meal's chosen serving, serving(0), is written in the seeded store (--after-seed).
elif variant == "unnamed":
    store["JuskRecipe"] += [{"uuid": f"UNN-{i:06d}", "fatsecretID": 400000 + i, "favorite": True, "addedToDay": False,
                             "portionCount": 1} for i in range(count)]
else:
    sys.exit(f"unknown variant {variant}")

json.dump(description, sys.stdout)
