#!/usr/bin/env python3
"""Writes a host-app description to standard output: the sample container
(examples/sample-container.json) grown in one direction, for the benchmarks of what a request costs
when a table is large but the widget shows a few rows of it.

usage: large_lists_container.py SAMPLE VARIANT [N]

VARIANT is one of:
  sample      the sample container as it is
  favorites   N favourite foods (default 100000)
  recipes     N favourite recipes (default 100000)
  fasts       N fasts that ended before today, in place of the sample's (default 100000)
  meals       N meals logged today (default 100000)
  name        the first favourite food's name made N bytes long (default 1000000)"""
import json
import sys

sample, variant = sys.argv[1], sys.argv[2]
description = json.load(open(sample))
store = description["store"]
count = int(sys.argv[3]) if len(sys.argv) > 3 else (1000000 if variant == "name" else 100000)


def serving(i):
    return {"serving_id": 70000 + i % 1000, "serving_description": "1 serving", "measurement_description": "serving",
            "number_of_units": 1, "metric_serving_amount": 100, "metric_serving_unit": "g",
            "calories": 50 + i % 400, "carbohydrate": (i % 30) / 2, "protein": (i % 40) / 2, "fat": (i % 45) / 2}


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
else:
    sys.exit(f"unknown variant {variant}")

json.dump(description, sys.stdout)
