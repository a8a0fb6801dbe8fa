#include "gameplay/Player.h"

#include "frontend/LevelSelection.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/waypoints/WaypointFollower.h"
#include "platform/components/Animator.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Rigidbody.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <array>
#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

// How one get-out differs from the others. The officer leaves the car the same way each time: the
// car stops, the get-out animation plays for 5.3 s, the officer stands at his point and the on-foot
// controls come up.
struct GetOutSteps {
    std::string_view tag;
    int markerEffect;         // `particals` position, hidden at the entry
    bool hidesTrigger;        // the others fire again each time the car drives in
    double waitBeforeGetOut;  // seconds; a get-out that waits pauses the siren as it starts
    int officerPoint;         // `policemen_EndPostion` position
    bool withMrn;             // `mrn` is shown as the officer gets out
    bool hidesPicmen;         // the bystander gets out with the officer
    bool takesWeaponSlot2;    // the officer draws slot 2 if he carries it
    double waitBeforeOnFoot;  // seconds from the officer standing out to the on-foot controls
    double controllerOffWait; // seconds from the on-foot controls to the controller off; 0 together
};

// How the two chases that end on foot differ.
struct ChaseStopSteps {
    std::string_view tag;
    bool showsTru;
    int officerPoint; // `policemen_EndPostion` position
    int navigation;   // `Navcanvas` position hidden
};

namespace {

constexpr double getOutAnimation = 5.3; // seconds

constexpr std::array<GetOutSteps, 6> getOuts{{
    // tag, effect, hides trigger, wait, point, mrn, picmen, weapon, to on foot, to controller off
    {"playeron", 1, true, 0.0, 0, false, false, true, 0.5, 0.5},
    {"playeron1", 3, true, 0.0, 1, false, false, false, 0.5, 0.5},
    {"playeron2", 5, true, 0.0, 2, false, false, false, 0.5, 0.0},
    {"playeron3", 7, false, 0.0, 3, true, true, false, 0.5, 0.0},
    {"playeron5", 10, false, 0.5, 5, true, false, false, 1.0, 0.0},
    {"playeron8", 13, false, 0.5, 7, true, false, false, 0.5, 0.0},
}};

struct CheckpointReveal {
    std::string_view tag;
    std::vector<int> checkpoints; // `cp` positions shown
};

// "cps3" and "cps4" both show checkpoint 21; nothing shows 22 or above.
const std::array<CheckpointReveal, 5> checkpointReveals{{
    {"cps", {0, 3, 8, 13, 18}},
    {"cps1", {1, 4, 9, 14, 19}},
    {"cps2", {2, 5, 10, 15, 20}},
    {"cps3", {6, 11, 16, 21}},
    {"cps4", {7, 12, 17, 21}},
}};

constexpr std::array<ChaseStopSteps, 2> chaseStops{{
    {"Chase1", false, 6, 0},
    {"Chase2", true, 8, 2},
}};

template <class Row, std::size_t N> const Row* rowOf(const std::array<Row, N>& rows, std::string_view tag) {
    const auto found =
        std::find_if(rows.begin(), rows.end(), [tag](const Row& row) { return row.tag == tag; });
    return found == rows.end() ? nullptr : &*found;
}

// The T that a step needs on `object`. None is a scene data fault of `asker` at `site`, the field or
// object the step reached it through; a null `object` has had its own fault logged already.
template <class T> T* partOf(const Component& asker, SceneObject* object, const std::string& site) {
    if (!object) return nullptr;
    if (T* part = object->getComponent<T>()) return part;
    asker.reportSceneFault(site + "." + T::componentType().name());
    return nullptr;
}

// The first T on `root` or below it, depth first, shown or hidden.
template <class T> T* inTree(SceneObject& root) {
    if (T* found = root.getComponent<T>()) return found;
    for (SceneObject* child : root.children())
        if (T* found = inTree<T>(*child)) return found;
    return nullptr;
}

void hideTrigger(const Handle<SceneObject>& trigger) {
    if (SceneObject* volume = trigger.get()) volume->setActive(false);
}

constexpr std::string_view pickUpTag = "PickMan";
constexpr std::string_view barrierTag = "Barrior";
constexpr std::string_view ambushTag = "theefAttack";
constexpr std::string_view ambushEscapeTag = "theefAttack1";
constexpr std::string_view chaseEndTag = "Chase";

// The trigger volumes and the cars the sequences below answer to, for the checks of the content.
std::vector<std::string> triggerTags() {
    std::vector<std::string> tags{std::string(pickUpTag), std::string(barrierTag), std::string(ambushTag),
                                  std::string(ambushEscapeTag)};
    for (const GetOutSteps& row : getOuts)
        tags.emplace_back(row.tag);
    for (const CheckpointReveal& row : checkpointReveals)
        tags.emplace_back(row.tag);
    return tags;
}

std::vector<std::string> collisionTags() {
    std::vector<std::string> tags{std::string(chaseEndTag)};
    for (const ChaseStopSteps& row : chaseStops)
        tags.emplace_back(row.tag);
    return tags;
}

} // namespace

const ComponentType& Player::componentType() {
    static const ComponentType type =
        TypeBuilder<Player>("Player")
            .summary("The player's car: driving into a tagged trigger volume or hitting a tagged car starts "
                     "that tag's sequence (get out, checkpoints, pick-up, barrier, ambush, chase).")
            .field("players", &Player::players)
            .required()
            .listensFor(ComponentType::Contact::Trigger, triggerTags())
            .listensFor(ComponentType::Contact::Collision, collisionTags())
            .build();
    return type;
}

void Player::onFrameUpdate() {
    if (!it) return;
    if (Rigidbody* body = requireComponent<Rigidbody>()) body->setVelocity(glm::vec3(0.0f));
    GamePlay* gp = game.get();
    SceneObject* end = gp ? gp->at(gp->playerEndpos, LevelSelection::LevelNo) : nullptr;
    if (!end) return;
    // At 60 frames a second the car covers 5 % of the remaining way each frame, about 95 % a second.
    const float pull = std::clamp(3.0f * time().deltaTime, 0.0f, 1.0f);
    SceneObject& car = object();
    car.setPosition(glm::mix(car.position(), end->position(), pull));
    car.setRotation(glm::slerp(car.rotation(), end->rotation(), pull));
}

void Player::onTriggerEntered(SceneObject& trigger) {
    const std::string& tag = trigger.tag();
    if (const GetOutSteps* steps = rowOf(getOuts, tag))
        startSequence(GetOut(*steps, &trigger));
    else if (const CheckpointReveal* reveal = rowOf(checkpointReveals, tag))
        revealCheckpoints(reveal->checkpoints, trigger);
    else if (tag == pickUpTag)
        startSequence(PickUp(&trigger));
    else if (tag == barrierTag)
        openBarrier();
    else if (tag == ambushTag)
        startSequence(Ambush());
    else if (tag == ambushEscapeTag)
        startSequence(AmbushEscape(&trigger));
}

void Player::onCollisionEntered(SceneObject& hit) {
    const std::string& tag = hit.tag();
    if (tag == chaseEndTag)
        startSequence(ChaseEnd(&hit));
    else if (const ChaseStopSteps* steps = rowOf(chaseStops, tag))
        startSequence(ChaseStop(*steps, &hit));
}

Sequence Player::GetOut(GetOutSteps steps, Handle<SceneObject> trigger) {
    stop();
    if (steps.waitBeforeGetOut > 0.0) {
        hold();
        game.hide(&GamePlay::particals, steps.markerEffect);
        co_await waitSeconds(steps.waitBeforeGetOut);
        pauseSiren();
    } else {
        pauseSiren();
        if (steps.hidesTrigger) hideTrigger(trigger);
        game.hide(&GamePlay::particals, steps.markerEffect);
        hold();
    }
    getOutStart();
    co_await waitSeconds(getOutAnimation);
    if (steps.hidesPicmen) game.hide(&GamePlay::picmen);
    officerOut(steps.officerPoint, steps.withMrn);
    if (steps.takesWeaponSlot2) takeWeaponSlot2();
    co_await waitSeconds(steps.waitBeforeOnFoot);
    onFootControls();
    if (steps.controllerOffWait > 0.0) co_await waitSeconds(steps.controllerOffWait);
    controllerOff();
}

void Player::revealCheckpoints(const std::vector<int>& positions, SceneObject& trigger) {
    trigger.setActive(false);
    for (int position : positions)
        game.show(&GamePlay::cp, position);
}

Sequence Player::PickUp(Handle<SceneObject> trigger) {
    game.hide(&GamePlay::particals, 14);
    if (GamePlay* gp = game.get())
        if (SceneObject* place = gp->ref(gp->Crpospicmen)) {
            object().setPosition(place->position());
            object().setRotation(place->rotation());
        }
    hideTrigger(trigger);
    hold();
    game.hide(&GamePlay::drvcamra);
    game.hide(&GamePlay::UI);
    game.show(&GamePlay::blackpanel);
    game.show(&GamePlay::cAMMAN);
    game.show(&GamePlay::Pickman);
    co_await waitSeconds(1.0);
    game.hide(&GamePlay::blackpanel);
    if (GamePlay* gp = game.get()) {
        SceneObject* walker = gp->ref(gp->Pickman);
        if (auto* path = partOf<WaypointFollower>(*this, walker, "GamePlay.Pickman")) path->setEnabled(true);
        if (auto* animator = partOf<Animator>(*this, walker, "GamePlay.Pickman")) animator->setEnabled(true);
    }
    co_await waitSeconds(5.0);
    game.hide(&GamePlay::cAMMAN);
    game.hide(&GamePlay::Pickman);
    game.show(&GamePlay::blackpanel);
    co_await waitSeconds(1.0);
    game.show(&GamePlay::picmen);
    game.hide(&GamePlay::blackpanel);
    if (Rigidbody* body = carBody()) body->isKinematic = false;
    game.show(&GamePlay::drvcamra);
    game.show(&GamePlay::UI);
}

void Player::openBarrier() {
    if (GamePlay* gp = game.get())
        if (auto* animator = partOf<Animator>(*this, gp->ref(gp->barrior), "GamePlay.barrior"))
            animator->setEnabled(true);
}

Sequence Player::Ambush() {
    if (Rigidbody* body = carBody()) body->drag = 5.0f;
    game.show(&GamePlay::blackpanel);
    co_await waitSeconds(1.0);
    game.hide(&GamePlay::blackpanel);
    game.show(&GamePlay::cutSceen, 12);
    game.hide(&GamePlay::Drvcaanvas);
    // Back to the level's start point while the ambush plays; the car keeps its heading.
    if (GamePlay* gp = game.get()) {
        SceneObject* vehicle = gp->chosenVehicle();
        SceneObject* start = gp->at(gp->PlayerStartPostion, gp->levelIndex);
        if (vehicle && start) vehicle->setPosition(start->position());
    }
    game.hide(&GamePlay::lvlthings, 7);
    game.hide(&GamePlay::carthefs);
    co_await waitSeconds(28.0);
    game.hide(&GamePlay::cutSceen, 12);
    game.show(&GamePlay::lvlthings, 7);
    game.show(&GamePlay::Drvcaanvas);
    complete();
}

Sequence Player::AmbushEscape(Handle<SceneObject> trigger) {
    hideTrigger(trigger);
    if (Rigidbody* body = carBody()) body->drag = 10.0f;
    game.hide(&GamePlay::lvlthings, 7);
    game.hide(&GamePlay::drvcamra);
    game.hide(&GamePlay::Drvcaanvas);
    game.show(&GamePlay::cutSceen, 13);
    co_await waitSeconds(8.0);
    game.hide(&GamePlay::thefatckcar);
    co_await waitSeconds(4.0);
    game.hide(&GamePlay::cutSceen, 13);
    game.show(&GamePlay::lvlthings, 7);
    game.show(&GamePlay::drvcamra);
    game.show(&GamePlay::Drvcaanvas);
    // Not the drag the car had before the ambush: it rolls almost freely from here on.
    if (Rigidbody* body = carBody()) body->drag = 0.0001f;
}

Sequence Player::ChaseEnd(Handle<SceneObject> hit) {
    stopBoth(hit.get());
    getOutStart();
    co_await waitSeconds(4.0);
    game.hide(&GamePlay::Cam_in_out, 0);
    game.hide(&GamePlay::Car_out, 0);
    game.show(&GamePlay::cutSceen, 6);
    game.hide(&GamePlay::lvlthings, 4);
    co_await waitSeconds(5.5);
    game.hide(&GamePlay::cutSceen, 6);
    game.show(&GamePlay::Drvcaanvas);
    // Level 4 ends here, without the progress counter.
    complete();
}

Sequence Player::ChaseStop(ChaseStopSteps steps, Handle<SceneObject> hit) {
    game.hide(&GamePlay::PoliceLight);
    pauseSiren();
    if (steps.showsTru) game.show(&GamePlay::tru);
    stopBoth(hit.get());
    controllerOff();
    game.show(&GamePlay::blackpanel);
    putOfficerAt(steps.officerPoint);
    game.hide(&GamePlay::Navcanvas, steps.navigation);
    co_await waitSeconds(1.5);
    walkAway();
}

void Player::stop() {
    if (GamePlay* gp = game.get())
        if (VehicleController* controller = gp->chosenVehicleController()) controller->engineRunning = false;
    it = true;
}

void Player::hold() {
    if (Rigidbody* body = carBody()) body->isKinematic = true;
}

void Player::getOutStart() {
    game.hide(&GamePlay::drvcamra);
    game.hide(&GamePlay::Drvcaanvas);
    game.show(&GamePlay::Cam_in_out, 0);
    game.hide(&GamePlay::T_pose);
    game.show(&GamePlay::Car_out, 0);
}

void Player::officerOut(int point, bool withMrn) {
    game.hide(&GamePlay::Cam_in_out, 0);
    game.hide(&GamePlay::Car_out, 0);
    game.show(&GamePlay::Drvcaanvas);
    game.show(&GamePlay::blackpanel);
    officer.show(&ThirdPPerson::FPSCAmra);
    officer.show(&ThirdPPerson::PlayerChacter, 0);
    officer.show(&ThirdPPerson::PlayerChacter, 1);
    if (withMrn) game.show(&GamePlay::mrn);
    putOfficerAt(point);
}

void Player::onFootControls() {
    game.hide(&GamePlay::Drvcaanvas);
    officer.show(&ThirdPPerson::Canvas);
    officer.show(&ThirdPPerson::uicanvas);
}

void Player::controllerOff() {
    if (GamePlay* gp = game.get())
        if (VehicleController* controller = gp->chosenVehicleController()) controller->setEnabled(false);
}

void Player::stopBoth(SceneObject* hit) {
    const std::string site = hit ? hit->path() : std::string();
    if (auto* body = partOf<Rigidbody>(*this, hit, site)) body->isKinematic = true;
    if (auto* controller = partOf<VehicleController>(*this, hit, site)) controller->engineRunning = false;
    hold();
    if (GamePlay* gp = game.get())
        if (VehicleController* controller = gp->chosenVehicleController()) controller->engineRunning = false;
}

void Player::walkAway() {
    game.hide(&GamePlay::drvcamra);
    game.hide(&GamePlay::Drvcaanvas);
    game.hide(&GamePlay::blackpanel);
    // Hiding the car ends this sequence, but only once the rest of this step has run.
    hide(players);
    officer.show(&ThirdPPerson::Canvas);
    officer.show(&ThirdPPerson::FPSCAmra);
    officer.show(&ThirdPPerson::PlayerChacter, 0);
    officer.show(&ThirdPPerson::PlayerChacter, 1);
    game.show(&GamePlay::mrn);
    officer.show(&ThirdPPerson::uicanvas);
}

// The officer's weapon holder is looked for on his body `Posman` and below it, where the kit puts
// the hands that carry the weapons.
void Player::takeWeaponSlot2() {
    ThirdPPerson* holder = officer.get();
    SceneObject* body = holder ? holder->ref(holder->Posman) : nullptr;
    if (!body) return;
    if (WeaponHolder* weapons = inTree<WeaponHolder>(*body))
        weapons->takeFirstWeapon(2);
    else
        reportSceneFault("ThirdPPerson.Posman.WeaponHolder");
}

void Player::pauseSiren() {
    if (GamePlay* gp = game.get())
        if (AudioSource* siren = gp->ref(gp->Police_Sound)) siren->pause();
}

// The officer's body is put at the point; it keeps its own heading.
void Player::putOfficerAt(int point) {
    GamePlay* gp = game.get();
    ThirdPPerson* holder = officer.get();
    if (!gp || !holder) return;
    if (SceneObject* marker = gp->at(gp->policemen_EndPostion, point)) holder->placeOfficer(*marker, false);
}

void Player::complete() {
    if (GamePlay* gp = game.get()) gp->Complete();
}

Rigidbody* Player::carBody() const {
    return partOf<Rigidbody>(*this, ref(players), "players");
}

} // namespace patrol
