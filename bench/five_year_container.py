#!/usr/bin/env python3
"""Writes a host-app description of five years of diary use to standard output: a day record
for every day, five to eight logged meals a day from a catalogue of foods and recipes, a 16:8
fast every day, an exercise every third day, favourites, and a fast running at the present
moment that ends two hours from it. Deterministic (fixed seed), so every run benchmarks the
same store."""
import json
import random
import sys

DAYS = 5 * 365 + 1

rng = random.Random(20261214)


def serving(calories, carbs, protein, fat, units=1, desc="serving"):
    return {"calories": calories, "carbohydrate": carbs, "protein": protein, "fat": fat, "fiber": round(carbs * 0.3, 1),
            "number_of_units": units, "measurement_description": desc, "metric_serving_amount": 100,
            "metric_serving_unit": "g"}


foods = []
for i in range(200):
    s = serving(rng.randint(20, 600), round(rng.uniform(0, 30), 1), round(rng.uniform(0, 40), 1),
                round(rng.uniform(0, 45), 1))
    foods.append({"ref": f"f{i}", "name": f"Food {i:03d}", "uuid": f"F-{i:04d}", "identifier": 1000 + i,
                  "defaultServingJSON": s, "servingsJSON": [s]})

recipes = []
for i in range(40):
    recipes.append({"ref": f"r{i}", "name": f"Recipe {i:02d}", "uuid": f"R-{i:04d}", "fatsecretID": 500 + i,
                    "portionCount": rng.randint(1, 6), "favorite": i % 3 == 0, "addedToDay": False,
                    "isUserRecipe": i % 2 == 0})

days, meals, fasts, exercises, sessions = [], [], [], [], []
for n in range(DAYS - 1, -1, -1):
    day = "today" if n == 0 else f"today-{n}"
    ref = f"d{n}"
    count = rng.randint(5, 8)
    total = 0.0
    for k in range(count):
        food = rng.choice(foods)
        qty = rng.choice([0.5, 1, 1, 1.5, 2])
        total += food["defaultServingJSON"]["calories"] * qty
        meal = {"juskDay": ref, "food": food["ref"], "servingQuantity": qty, "dailyBreakdown": k % 5,
                "timestamp": f"{day} {7 + 2 * k:02d}:{rng.randint(0, 59):02d}",
                "chosenServingJSON": food["defaultServingJSON"], "uuid": f"M-{n}-{k}"}
        if rng.random() < 0.1:
            meal["associatedRecipe"] = rng.choice(recipes)["ref"]
        meals.append(meal)
    days.append({"ref": ref, "date": day, "currentCalories": round(total, 1),
                 "currentNetCarbs": round(rng.uniform(10, 40), 1), "currentProteins": round(rng.uniform(60, 140), 1),
                 "currentFat": round(rng.uniform(80, 160), 1), "currentWater": rng.randint(500, 3000)})
    if n > 0:
        fasts.append({"startDate": f"today-{n + 1} 20:00", "endDate": f"{day} 12:00", "fastGoal": 16, "fastType": 1,
                      "isFastEnded": True, "isFastTrackingEnded": True, "startDateOffset": 1, "endDateOffset": 1,
                      "uuid": f"X-{n}"})
    if n % 3 == 0:
        sessions.append({"ref": f"s{n}", "customKcalValue": rng.randint(100, 500), "time": 30})
        exercises.append({"juskDay": ref, "session": f"s{n}", "customExercise": True, "uuid": f"E-{n}"})

# The fast running now: started 14 hours ago, ends in two hours.
fasts.append({"startDate": "now-14h", "endDate": "now+2h", "fastGoal": 16, "fastType": 1, "isFastEnded": False,
              "isFastTrackingEnded": False, "startDateOffset": 1, "endDateOffset": 1, "uuid": "X-now"})

favorites = [{"name": f"Favourite {i:02d}", "uuid": f"FAV-{i:03d}", "identifier": 9000 + i,
              "defaultServingJSON": serving(100 + i, 2, 10, 5)} for i in range(30)]

json.dump({
    "settings": {"goalCalories": 1800, "goalNetCarbs": 25, "goalProtein": 95, "goalFat": 140, "goalWater": 2500,
                 "weight": 78.5, "bodyFatPercentage": 24, "activity": 2, "goal": 1},
    "defaults": {"calculatorfinish": True, "kJuskWaterWidget": True, "kJuskFastingWidget": True,
                 "kJuskBreakdownByMeals": True, "activity_goals_is_off": False},
    "store": {"JuskFood": foods, "JuskRecipe": recipes, "JuskDay": days, "JuskMeal": meals, "JuskFasting": fasts,
              "JuskExerciseSession": sessions, "JuskExercise": exercises, "FavoriteFood": favorites},
}, sys.stdout)
